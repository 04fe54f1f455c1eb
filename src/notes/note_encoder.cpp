#include "notes/note_encoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "notes/note_text.h"

namespace orvel {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The UTF-8 bytes of one code unit of a well-formed text: a pair of
// surrogates takes four, all on its first half.
std::size_t Utf8Size(char16_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (IsHighSurrogate(c)) return 4;
  if (IsSurrogate(c)) return 0;
  return 3;
}

bool StartsCrLf(TextView text, std::size_t at) {
  return at + 1 < text.size() && text[at] == u'\r' && text[at + 1] == u'\n';
}

struct LineBreakCounts {
  std::size_t crLf = 0, lf = 0, cr = 0;
};

// Walks the file's text beside the editor's, one character or one line
// break at a time, and calls visit(shown position, byte offset) at every
// place where both start a character together, the start and the end
// included. False when the two cannot be matched.
template <typename Visit>
bool WalkNote(std::string_view bytes, TextView shown, LineBreakCounts& breaks, Visit&& visit) {
  const DecodedNote decoded = DecodeNoteFile(bytes);
  if (!decoded.whole) return false;
  const TextView file = decoded.text;
  std::size_t i = 0, j = 0;
  std::size_t byte = StartsWithUtf8Mark(bytes) ? kUtf8Mark.size() : 0;
  // Whether the rest of the file can start where the rest of the shown text
  // starts: one character of look-ahead picks between the ways a break may
  // be written.
  auto fits = [&](std::size_t fileAt, std::size_t shownAt) {
    if (shownAt == shown.size()) return fileAt == file.size();
    if (fileAt >= file.size()) return false;
    return StartsCrLf(shown, shownAt) || file[fileAt] == shown[shownAt];
  };
  visit(j, byte);
  while (i < file.size() || j < shown.size()) {
    std::size_t fileUnits = 0, shownUnits = 0;
    if (StartsCrLf(shown, j)) {
      // A line break as the editor shows it: CR LF in the file, or one
      // character the editor broke the line at (CR, LF, a paragraph or line
      // separator...), or CR CR LF, which some controls take as one break.
      shownUnits = 2;
      if (StartsCrLf(file, i) && fits(i + 2, j + 2)) {
        fileUnits = 2;
        ++breaks.crLf;
      } else if (i < file.size() && !IsSurrogate(file[i]) && fits(i + 1, j + 2)) {
        fileUnits = 1;
        if (file[i] == u'\n') ++breaks.lf;
        if (file[i] == u'\r') ++breaks.cr;
      } else if (file.substr(i, 3) == u"\r\r\n" && fits(i + 3, j + 2)) {
        fileUnits = 3;
      } else {
        return false;
      }
    } else if (i < file.size() && j < shown.size() && file[i] == shown[j]) {
      // A pair of surrogates is one character: nothing cuts it in two.
      fileUnits = shownUnits = IsHighSurrogate(file[i]) && i + 1 < file.size() && j + 1 < shown.size() &&
                                       file[i + 1] == shown[j + 1]
                                   ? 2
                                   : 1;
    } else {
      return false;  // the editor changed, dropped or added a character
    }
    for (std::size_t k = i; k < i + fileUnits; ++k) byte += Utf8Size(file[k]);
    i += fileUnits;
    j += shownUnits;
    visit(j, byte);
  }
  return true;
}

std::string_view MostFrequentBreak(const LineBreakCounts& breaks) {
  if (breaks.lf > breaks.crLf && breaks.lf >= breaks.cr) return "\n";
  if (breaks.cr > breaks.crLf && breaks.cr > breaks.lf) return "\r";
  return "\r\n";
}

// Text the user wrote: UTF-8, each line break in the style given, unless
// that would make one CR LF of two breaks: a CR right before it (kept from
// the file, or written just now) and an LF, or a kept LF right after it and
// a CR. Such a break takes another style.
std::string EncodeTyped(TextView text, std::string_view lineBreak, std::string_view before, std::string_view after) {
  std::string out;
  const bool lfAfter = !after.empty() && after.front() == '\n';
  std::size_t from = 0;
  for (std::size_t at = text.find(u"\r\n"); at != TextView::npos; at = text.find(u"\r\n", from)) {
    out += TextToUtf8(text.substr(from, at - from));
    const char previous = !out.empty() ? out.back() : !before.empty() ? before.back() : '\0';
    const bool last = at + 2 == text.size();
    std::string_view written = "\r\n";  // starts with CR and ends with LF: joins with neither side
    for (const std::string_view style : {lineBreak, std::string_view("\n"), std::string_view("\r")}) {
      if ((previous == '\r' && style.front() == '\n') || (last && lfAfter && style.back() == '\r')) continue;
      written = style;
      break;
    }
    out += written;
    from = at + 2;
  }
  return out + TextToUtf8(text.substr(from));
}

// A part of the shown text that the new text has unchanged, `shift` units
// further on there; and, once the walk has found them, the places where
// characters start at its ends, with their bytes.
struct KeptPart {
  std::size_t from = 0, to = 0;
  std::ptrdiff_t shift = 0;
  bool started = false, dropped = false;
  std::size_t keptFrom = 0, keptTo = 0, byteFrom = 0, byteTo = 0;
};

// The lines (each with its break) of text[from, to).
std::vector<std::pair<std::size_t, std::size_t>> LinesOf(TextView text, std::size_t from, std::size_t to) {
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  while (from < to) {
    const std::size_t found = text.substr(0, to).find(u"\r\n", from);
    const std::size_t end = found == TextView::npos ? to : found + 2;
    lines.emplace_back(from, end);
    from = end;
  }
  return lines;
}

// The lines that the changed parts of the two texts have in common, in
// order (the longest such run of lines): edits in several places between
// two saves leave the lines between them, breaks and all, as they were.
// None when the parts are too long to compare line by line.
std::vector<KeptPart> UnchangedLines(TextView shown, std::size_t from, std::size_t to, TextView now,
                                     std::size_t nowFrom, std::size_t nowTo) {
  const auto oldLines = LinesOf(shown, from, to), newLines = LinesOf(now, nowFrom, nowTo);
  const std::size_t n = oldLines.size(), m = newLines.size();
  constexpr std::size_t kMostPairs = 1 << 18;
  if (n < 2 || m < 2 || n * m > kMostPairs) return {};
  auto line = [](TextView text, std::pair<std::size_t, std::size_t> at) { return text.substr(at.first, at.second - at.first); };
  std::vector<std::size_t> oldHashes, newHashes;
  for (const auto& at : oldLines) oldHashes.push_back(std::hash<TextView>{}(line(shown, at)));
  for (const auto& at : newLines) newHashes.push_back(std::hash<TextView>{}(line(now, at)));
  auto sameLine = [&](std::size_t i, std::size_t j) {
    return oldHashes[i] == newHashes[j] && line(shown, oldLines[i]) == line(now, newLines[j]);
  };
  // common[i][j]: the most lines oldLines[i..] and newLines[j..] share.
  std::vector<std::uint32_t> common((n + 1) * (m + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return common[i * (m + 1) + j]; };
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      at(i, j) = sameLine(i, j) ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  std::vector<KeptPart> kept;
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (sameLine(i, j)) {
      KeptPart part;
      part.from = oldLines[i].first;
      part.to = oldLines[i].second;
      part.shift = static_cast<std::ptrdiff_t>(newLines[j].first) - static_cast<std::ptrdiff_t>(oldLines[i].first);
      kept.push_back(part);
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  return kept;
}

}  // namespace

bool ShownMatchesFile(std::string_view bytes, TextView shown) {
  LineBreakCounts breaks;
  return WalkNote(bytes, shown, breaks, [](std::size_t, std::size_t) {});
}

std::optional<std::string> EncodeEditedNote(std::string_view bytes, TextView shown, TextView now) {
  // The part that changed: all before it and all after it are the same.
  const std::size_t shorter = std::min(shown.size(), now.size());
  std::size_t same = 0;
  while (same < shorter && shown[same] == now[same]) ++same;
  std::size_t sameAtEnd = 0;
  while (sameAtEnd < shorter - same && shown[shown.size() - 1 - sameAtEnd] == now[now.size() - 1 - sameAtEnd]) {
    ++sameAtEnd;
  }
  // Text only added or only taken away could as well have been a little
  // earlier (Enter at the end of a line, before its break): it is taken to
  // be as early as it can, where the caret was, so that the break already
  // there keeps its bytes.
  if (same + sameAtEnd == shorter) {
    const TextView longer = now.size() > shown.size() ? now : shown;
    const std::size_t moved = longer.size() - shorter;
    while (moved > 0 && same > 0 && longer[same - 1 + moved] == longer[same - 1]) {
      --same;
      ++sameAtEnd;
    }
  }
  const auto shift = static_cast<std::ptrdiff_t>(now.size()) - static_cast<std::ptrdiff_t>(shown.size());
  std::vector<KeptPart> kept(1);
  kept.front().to = same;
  for (const KeptPart& line : UnchangedLines(shown, same, shown.size() - sameAtEnd, now, same, now.size() - sameAtEnd)) {
    kept.push_back(line);
  }
  KeptPart& last = kept.emplace_back();
  last.from = shown.size() - sameAtEnd;
  last.to = shown.size();
  last.shift = shift;
  // Between two unchanged lines, what the lines that changed still begin
  // and end with is kept too: a line's break stays when only its words
  // changed. Where as many lines changed as there were, each is taken for
  // the one it was.
  std::vector<KeptPart> refined;
  auto keepEnds = [&](std::size_t oldFrom, std::size_t oldTo, std::size_t newFrom, std::size_t newTo) {
    std::size_t head = 0, tail = 0;
    while (oldFrom + head < oldTo && newFrom + head < newTo && shown[oldFrom + head] == now[newFrom + head]) ++head;
    while (tail < oldTo - oldFrom - head && tail < newTo - newFrom - head &&
           shown[oldTo - 1 - tail] == now[newTo - 1 - tail]) {
      ++tail;
    }
    const auto shiftOf = [](std::size_t from, std::size_t to) {
      return static_cast<std::ptrdiff_t>(to) - static_cast<std::ptrdiff_t>(from);
    };
    if (head > 0) refined.push_back({oldFrom, oldFrom + head, shiftOf(oldFrom, newFrom)});
    if (tail > 0) refined.push_back({oldTo - tail, oldTo, shiftOf(oldTo, newTo)});
  };
  for (std::size_t k = 0; k < kept.size(); ++k) {
    refined.push_back(kept[k]);
    if (k + 1 == kept.size()) break;
    const std::size_t oldFrom = kept[k].to, oldTo = kept[k + 1].from;
    const auto newFrom = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(oldFrom) + kept[k].shift);
    const auto newTo = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(oldTo) + kept[k + 1].shift);
    const auto oldLines = LinesOf(shown, oldFrom, oldTo), newLines = LinesOf(now, newFrom, newTo);
    if (oldLines.size() > 1 && oldLines.size() == newLines.size()) {
      for (std::size_t i = 0; i < oldLines.size(); ++i) {
        keepEnds(oldLines[i].first, oldLines[i].second, newLines[i].first, newLines[i].second);
      }
    } else {
      keepEnds(oldFrom, oldTo, newFrom, newTo);
    }
  }
  kept = std::move(refined);

  const bool marked = StartsWithUtf8Mark(bytes);
  for (;;) {
    // Each kept part shrinks to whole characters and whole line breaks: it
    // starts at the first place at or after its start where a character
    // starts on both sides, and ends at the last one at or before its end.
    for (KeptPart& part : kept) part.started = part.dropped = false;
    std::size_t next = 0;
    LineBreakCounts breaks;
    const bool matched = WalkNote(bytes, shown, breaks, [&](std::size_t at, std::size_t byte) {
      while (next < kept.size()) {
        KeptPart& part = kept[next];
        if (!part.started) {
          if (at < part.from) return;
          part.started = true;
          part.keptFrom = part.keptTo = at;
          part.byteFrom = part.byteTo = byte;
          part.dropped = at > part.to;  // within one character
        }
        if (!part.dropped && at <= part.to) {
          part.keptTo = at;
          part.byteTo = byte;
        }
        if (at < part.to) return;
        ++next;  // done with it; this place may start the next one
      }
    });
    if (!matched || !kept.front().started || !kept.back().started || kept.back().keptTo != shown.size()) {
      return std::nullopt;
    }
    kept.front().byteFrom = 0;  // the mark, if any, stays with the start

    std::string out;
    out.reserve(bytes.size() + now.size());
    const std::string_view lineBreak = MostFrequentBreak(breaks);
    bool joined = false;
    std::size_t nowAt = 0;
    for (const KeptPart& part : kept) {
      if (part.dropped) continue;
      const std::size_t nowFrom = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(part.keptFrom) + part.shift);
      const std::string_view keptBytes = bytes.substr(part.byteFrom, part.byteTo - part.byteFrom);
      if (nowFrom > nowAt) {
        out += EncodeTyped(now.substr(nowAt, nowFrom - nowAt), lineBreak, out, keptBytes);
      } else if (!out.empty() && out.back() == '\r' && !keptBytes.empty() && keptBytes.front() == '\n') {
        joined = true;  // a kept CR and a kept LF meet: they would read as one break
      }
      out += keptBytes;
      nowAt = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(part.keptTo) + part.shift);
    }
    if (joined) {
      // Only a deletion brings two kept breaks together. Line by line is
      // given up, and the CR's break before the deletion is written afresh.
      const KeptPart start = kept.front(), end = kept.back();
      if (kept.size() > 2) {
        kept = {start, end};
      } else {
        kept.front().to = start.keptTo - 1;  // a break is never at the very start of the bytes kept
      }
      continue;
    }
    // A load takes a leading U+FEFF for the mark: a file without one gets
    // one in front of that character, or a save and a load would lose it.
    if (!marked && !now.empty() && now.front() == u'\uFEFF') out.insert(0, kUtf8Mark);
    return out;
  }
}

}  // namespace orvel
