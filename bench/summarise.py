#!/usr/bin/env python3
"""Turns the raw figures of scripts/bench into markdown tables.

  summarise.py startup RAW        section 1: lines "ROW<TAB>key=value"
  summarise.py typing RAW         section 2: the same
  summarise.py program JSON       section 3: Google Benchmark's JSON output

Each figure is the median of the runs, with the smallest and the largest
beside it; a row without a figure says why.
"""
import json
import statistics
import sys


def spread(values, scale=1.0, digits=1):
    if not values:
        return "–"
    values = [v * scale for v in values]
    fmt = f"{{:.{digits}f}}"
    return f"{fmt.format(statistics.median(values))} ({fmt.format(min(values))}–{fmt.format(max(values))})"


def read_rows(path):
    rows, order = {}, []
    with open(path, encoding="utf-8") as raw:
        for line in raw:
            line = line.rstrip("\n")
            if "\t" not in line or "=" not in line:
                continue
            row, pair = line.split("\t", 1)
            key, value = pair.split("=", 1)
            if row not in rows:
                rows[row] = {}
                order.append(row)
            rows[row].setdefault(key, []).append(value)
    return rows, order


def numbers(row, key):
    return [float(v) for v in row.get(key, [])]


def startup(path):
    rows, order = read_rows(path)
    print("| program | start-up to the titled window, ms | resident memory, MiB | with its children, MiB | runs |")
    print("|---|---|---|---|---|")
    for name in order:
        row = rows[name]
        times = numbers(row, "startup_ms")
        note = f" ({row['error'][0]})" if "error" in row and not times else ""
        print(f"| {name}{note} | {spread(times)} | {spread(numbers(row, 'rss_kib'), 1 / 1024)} | "
              f"{spread(numbers(row, 'total_kib'), 1 / 1024)} | {len(times)} |")


def p90(values):
    if len(values) < 2:
        return "–"
    return f"{statistics.quantiles(values, n=10, method='inclusive')[8]:.2f}"


def typing(path):
    rows, order = read_rows(path)
    print("| program and note | key to the first change of pixels, ms | its p90 | key to the last change, ms | presses |")
    print("|---|---|---|---|---|")
    for name in order:
        row = rows[name]
        first = numbers(row, "keystroke_ms")
        note = f" ({row['error'][0]})" if "error" in row and not first else ""
        print(f"| {name}{note} | {spread(first, digits=2)} | {p90(first)} | "
              f"{spread(numbers(row, 'final_ms'), digits=2)} | {len(first)} |")


UNITS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}


def program(path):
    with open(path, encoding="utf-8") as raw:
        data = json.load(raw)
    runs, order, extra = {}, [], {}
    for bench in data["benchmarks"]:
        if bench.get("run_type") == "aggregate":
            continue
        name = bench["run_name"]
        if name not in runs:
            runs[name] = []
            order.append(name)
        microseconds = bench["real_time"] * UNITS[bench["time_unit"]]
        if "per_key" in bench:  # seconds a key: each iteration types one and takes it back
            microseconds = bench["per_key"] * 1e6
        runs[name].append(microseconds)
        extra[name] = {k: bench[k] for k in ("digits", "matches", "coloured pixels") if k in bench}
    print("| what | µs (median, min–max) | runs |")
    print("|---|---|---|")
    for name in order:
        label = DESCRIPTIONS.get(name, name)
        for key, value in extra[name].items():
            label += f" ({int(value)} {key})"
        values = runs[name]
        digits = 2 if statistics.median(values) < 10 else 0 if statistics.median(values) >= 1000 else 1
        print(f"| {label} | {spread(values, digits=digits)} | {len(values)} |")


DESCRIPTIONS = {
    "BM_Keystroke_Fake/1": "keystroke, 1 KB note: TrackChange and the title (fake toolkit: the program alone)",
    "BM_Keystroke_Fake/16": "keystroke, 16 KB note (fake toolkit)",
    "BM_Keystroke_Fake/64": "keystroke, 64 KB note (fake toolkit)",
    "BM_Keystroke_Qt/1": "keystroke, 1 KB note: Qt's insertion and layout, TrackChange, the title (Qt, no paint)",
    "BM_Keystroke_Qt/16": "keystroke, 16 KB note (Qt, no paint)",
    "BM_Keystroke_Qt/64": "keystroke, 64 KB note (Qt, no paint)",
    "BM_Load64K_Qt": "loading a 64 KB note from the disk into Qt's editor",
    "BM_AutoSave64K_Flush/real_time": "AutoSave of a 64 KB note to the disk: encoding, temporary file, fsync, rename, the folder's fsync (ext4)",
    "BM_AutoSave64K_NoFlush/real_time": "the same without the file's fsync (the folder's fsync and ext4's writeback at the rename remain)",
    "BM_AutoSave64K_Memory": "the same save on the fake system, in memory: the program's own work",
    "BM_Encode64K": "encoding 64 KB of text to UTF-8",
    "BM_Decode64K": "decoding a 64 KB note file",
    "BM_HighlighterWalk_Qt": "digit highlighter walk over a screen of the 15 KB note of digits (Qt, 778x752 off-screen)",
    "BM_Paint_Qt_Highlighter": "the editor's paint of that screen into an image, as .orv: highlighter on (Qt)",
    "BM_Paint_Qt_Plain": "the same paint, the same text as .txt: highlighter off (Qt)",
    "BM_FindCount64K": "find count over 64 KB (lower case and count)",
    "BM_MergeLines64K/4": "merging another writer's version of a 64 KB note: 4 lines changed on each side",
    "BM_MergeLines64K/64": "the same, 64 lines changed on each side",
    "BM_MergeLines64K/230": "the same, 230 lines changed on each side (every other line of its half)",
    "BM_MergeLines64K_AllRewritten": "the same, every line rewritten by the other side (the slowest: a conflict)",
    "BM_SettingsParse": "settings file parse",
    "BM_SettingsFormat": "settings file write (format)",
}

if __name__ == "__main__":
    {"startup": startup, "typing": typing, "program": program}[sys.argv[1]](sys.argv[2])
