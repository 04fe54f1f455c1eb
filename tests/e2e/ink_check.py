#!/usr/bin/env python3
"""ink_check HIGHLIGHTED PLAIN DIGITS BRACKETS

Two screenshots of the same text at the same place: one as a highlighted
note, one as a plain one. Every pixel the highlighter changed lies on ink
of the plain picture (a digit drawn over another glyph, or beside it, does
not), the digit colour shows in DIGITS separate pieces (one per ASCII
digit), and the bracket grey in BRACKETS pieces. The caret, in the text
colour, may blink between the two pictures and is left out."""
import subprocess
import sys
from collections import Counter


def load(path):
    width, height = map(int, subprocess.check_output(["identify", "-format", "%w %h", path]).split())
    raw = subprocess.check_output(["convert", path, "-depth", "8", "rgb:-"])
    return width, height, [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def apart(a, b, by=24):
    return max(abs(x - y) for x, y in zip(a, b)) > by


def pieces(width, height, mask):
    """The number of 8-connected pieces of at least three pixels."""
    seen = set()
    count = 0
    for start in range(width * height):
        if not mask[start] or start in seen:
            continue
        seen.add(start)
        stack, size = [start], 0
        while stack:
            at = stack.pop()
            size += 1
            x, y = at % width, at // width
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    nx, ny = x + dx, y + dy
                    if 0 <= nx < width and 0 <= ny < height:
                        near = ny * width + nx
                        if mask[near] and near not in seen:
                            seen.add(near)
                            stack.append(near)
        count += size >= 3
    return count


def main():
    highlighted, plain, digits, brackets = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    w1, h1, lit = load(highlighted)
    w2, h2, flat = load(plain)
    if (w1, h1) != (w2, h2):
        sys.exit(f"the pictures differ in size: {w1}x{h1} and {w2}x{h2}")
    background = Counter(flat).most_common(1)[0][0]
    off_ink = [i for i, (a, b) in enumerate(zip(lit, flat))
               if apart(a, b) and max(a) >= 48 and not apart(b, background)]
    red = [p[0] - max(p[1], p[2]) > 60 for p in lit]
    grey = [p == (0x6D, 0x6D, 0x6D) for p in lit]
    found_digits, found_brackets = pieces(w1, h1, red), pieces(w1, h1, grey)
    print(f"coloured pixels off the plain picture's ink: {len(off_ink)}"
          + "".join(f" ({i % w1},{i // w1})" for i in off_ink[:8]))
    print(f"pieces in the digit colour: {found_digits} of {digits}; in the bracket grey: {found_brackets} of {brackets}")
    if off_ink or found_digits != digits or found_brackets != brackets:
        sys.exit(1)


main()
