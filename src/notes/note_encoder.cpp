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
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The file's encoding at work: its decoded text, and the bytes of text
// written into it.
struct NoteCodec {
  DecodedNote file;
  const Charset& legacy;
  std::string cr, lf;  // one CR and one LF, as the file writes them

  NoteCodec(std::string_view bytes, const Charset& legacyIn)
      : file(DecodeNoteFile(bytes, legacyIn)), legacy(legacyIn) {
    cr = Encode(u"\r").value_or("\r");
    lf = Encode(u"\n").value_or("\n");
  }

  std::optional<std::string> Encode(TextView text) const { return EncodeText(file.encoding, legacy, text); }

  // Whether a CR that `before` ends with and an LF that `after` starts
  // with meet: they would read as one line break.
  bool MeetAsCrLf(std::string_view before, std::string_view after) const {
    return before.ends_with(cr) && after.starts_with(lf);
  }
};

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
bool WalkNote(const NoteCodec& codec, TextView shown, LineBreakCounts& breaks, Visit&& visit) {
  const DecodedNote& decoded = codec.file;
  if (!decoded.whole) return false;
  const TextView file = decoded.text;
  std::size_t i = 0, j = 0;
  std::size_t byte = decoded.markSize;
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
      // A pair of surrogates is one character: nothing cuts it in two. (A
      // lone one, which only UTF-16 can hold, is a character of its own.)
      fileUnits = shownUnits = IsHighSurrogate(file[i]) && i + 1 < file.size() && IsLowSurrogate(file[i + 1]) &&
                                       j + 1 < shown.size() && file[i + 1] == shown[j + 1]
                                   ? 2
                                   : 1;
    } else {
      return false;  // the editor changed, dropped or added a character
    }
    for (std::size_t k = i; k < i + fileUnits; ++k) byte += CodeUnitBytes(decoded, codec.legacy, k);
    i += fileUnits;
    j += shownUnits;
    visit(j, byte);
  }
  return true;
}

TextView MostFrequentBreak(const LineBreakCounts& breaks) {
  if (breaks.lf > breaks.crLf && breaks.lf >= breaks.cr) return u"\n";
  if (breaks.cr > breaks.crLf && breaks.cr > breaks.lf) return u"\r";
  return u"\r\n";
}

// Text the user wrote, in the file's encoding, each line break in the style
// given, unless that would make one CR LF of two breaks: a CR right before
// it (kept from the file, or written just now) and an LF, or a kept LF
// right after it and a CR. Such a break takes another style. Nothing where
// the encoding cannot hold a character of it.
std::optional<std::string> EncodeTyped(const NoteCodec& codec, TextView text, TextView lineBreak,
                                       std::string_view before, std::string_view after) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(u"\r\n"); at != TextView::npos; at = text.find(u"\r\n", from)) {
    const std::optional<std::string> words = codec.Encode(text.substr(from, at - from));
    if (!words) return std::nullopt;
    out += *words;
    const std::string_view previous = !out.empty() ? std::string_view(out) : before;
    const bool last = at + 2 == text.size();
    std::string written = codec.cr + codec.lf;  // starts with CR and ends with LF: joins with neither side
    for (const TextView style : {lineBreak, TextView(u"\n"), TextView(u"\r")}) {
      const std::string bytes = *codec.Encode(style);
      if (codec.MeetAsCrLf(previous, bytes) || (last && codec.MeetAsCrLf(bytes, after))) continue;
      written = bytes;
      break;
    }
    out += written;
    from = at + 2;
  }
  const std::optional<std::string> rest = codec.Encode(text.substr(from));
  if (!rest) return std::nullopt;
  return out + *rest;
}

// A stretch of a text: [from, to).
struct Span {
  std::size_t from = 0, to = 0;
};

// The lines (each with its break) of a span of the text.
std::vector<Span> LinesOf(TextView text, Span span) {
  std::vector<Span> lines;
  for (std::size_t from = span.from; from < span.to;) {
    const std::size_t found = text.substr(0, span.to).find(u"\r\n", from);
    const std::size_t end = found == TextView::npos ? span.to : found + 2;
    lines.push_back({from, end});
    from = end;
  }
  return lines;
}

// Where the two texts differ: the shown text's span became the new text's
// span, and all before and all after them is the same.
struct Change {
  Span shown, now;
};

Change FindChange(TextView shown, TextView now) {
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
  return {{same, shown.size() - sameAtEnd}, {same, now.size() - sameAtEnd}};
}

// A part of the shown text, shown[from, to), that the new text has
// unchanged, there from nowFrom on.
struct KeptPart {
  std::size_t from = 0, to = 0, nowFrom = 0;

  // Where a place of the part (at or after its start) is in the new text.
  std::size_t InNow(std::size_t at) const { return nowFrom + (at - from); }
};

// The lines that the changed spans of the two texts have in common, in
// order (the longest such run of lines): edits in several places between
// two saves leave the lines between them, breaks and all, as they were.
// None when the spans are too long to compare line by line.
std::vector<KeptPart> UnchangedLines(TextView shown, TextView now, const Change& change) {
  const std::vector<Span> oldLines = LinesOf(shown, change.shown), newLines = LinesOf(now, change.now);
  const std::size_t n = oldLines.size(), m = newLines.size();
  constexpr std::size_t kMostPairs = 1 << 18;
  if (n < 2 || m < 2 || n * m > kMostPairs) return {};
  auto line = [](TextView text, Span at) { return text.substr(at.from, at.to - at.from); };
  std::vector<std::size_t> oldHashes, newHashes;
  for (const Span& at : oldLines) oldHashes.push_back(std::hash<TextView>{}(line(shown, at)));
  for (const Span& at : newLines) newHashes.push_back(std::hash<TextView>{}(line(now, at)));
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
      kept.push_back({oldLines[i].from, oldLines[i].to, newLines[j].from});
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

// Adds what a span of the shown text and one of the new text still start
// and end with, as kept parts.
void KeepCommonEnds(TextView shown, Span was, TextView now, Span is, std::vector<KeptPart>& parts) {
  std::size_t head = 0, tail = 0;
  while (was.from + head < was.to && is.from + head < is.to && shown[was.from + head] == now[is.from + head]) {
    ++head;
  }
  while (tail < was.to - was.from - head && tail < is.to - is.from - head &&
         shown[was.to - 1 - tail] == now[is.to - 1 - tail]) {
    ++tail;
  }
  if (head > 0) parts.push_back({was.from, was.from + head, is.from});
  if (tail > 0) parts.push_back({was.to - tail, was.to, is.to - tail});
}

// The parts of the shown text that the new text keeps, in order: all before
// the change, the lines within it that are still there, all after it. And
// between two of them, what the lines that changed still begin and end
// with: a line's break stays when only its words changed. Where as many
// lines changed as there were, each is taken for the one it was.
std::vector<KeptPart> FindKeptParts(TextView shown, TextView now, const Change& change) {
  std::vector<KeptPart> whole{{0, change.shown.from, 0}};
  for (const KeptPart& line : UnchangedLines(shown, now, change)) whole.push_back(line);
  whole.push_back({change.shown.to, shown.size(), change.now.to});

  std::vector<KeptPart> parts;
  for (std::size_t k = 0; k < whole.size(); ++k) {
    parts.push_back(whole[k]);
    if (k + 1 == whole.size()) break;
    const Span was{whole[k].to, whole[k + 1].from}, is{whole[k].InNow(whole[k].to), whole[k + 1].nowFrom};
    const std::vector<Span> oldLines = LinesOf(shown, was), newLines = LinesOf(now, is);
    if (oldLines.size() > 1 && oldLines.size() == newLines.size()) {
      for (std::size_t i = 0; i < oldLines.size(); ++i) {
        KeepCommonEnds(shown, oldLines[i], now, newLines[i], parts);
      }
    } else {
      KeepCommonEnds(shown, was, now, is, parts);
    }
  }
  return parts;
}

// A kept part once shrunk to whole characters: its place in the new text,
// and the file's bytes that hold it.
struct KeptBytes {
  Span now;
  std::string_view bytes;
};

// The file's bytes of each kept part. A part shrinks to whole characters
// and whole line breaks: it starts at the first place at or after its start
// where a character starts on both sides, and ends at the last one at or
// before its end; a part within one character is left out. The mark, if
// any, stays with the start. Nothing when the file does not match the
// shown text.
std::optional<std::vector<KeptBytes>> FindKeptBytes(const NoteCodec& codec, std::string_view bytes, TextView shown,
                                                    const std::vector<KeptPart>& parts, LineBreakCounts& breaks) {
  std::vector<KeptBytes> kept;
  std::size_t next = 0;
  bool inPart = false;
  Span at, byteAt;  // of the part being walked
  const bool matched = WalkNote(codec, shown, breaks, [&](std::size_t place, std::size_t byte) {
    while (next < parts.size()) {
      const KeptPart& part = parts[next];
      if (!inPart) {
        if (place < part.from) return;
        if (place > part.to) {  // within one character
          ++next;
          continue;
        }
        inPart = true;
        at.from = place;
        byteAt.from = next == 0 ? 0 : byte;  // the mark, if any, with the start
      }
      if (place <= part.to) {
        at.to = place;
        byteAt.to = byte;
      }
      if (place < part.to) return;
      const std::string_view partBytes = bytes.substr(byteAt.from, byteAt.to - byteAt.from);
      kept.push_back({{part.InNow(at.from), part.InNow(at.to)}, partBytes});
      inPart = false;
      ++next;  // done with it; this place may start the next one
    }
  });
  if (!matched) return std::nullopt;
  return kept;
}

// The new text's bytes from one choice of kept parts.
struct Draft {
  std::string bytes;
  // A kept CR and a kept LF met with nothing written between them: they
  // would read as one line break.
  bool joinsBreaks = false;
  // Where the kept start of the text ends, in both texts.
  std::size_t startEnd = 0;
};

// The kept parts' bytes as the file had them, and between them the text
// the user wrote, each line break in the file's most frequent style.
// Nothing when the file does not match the shown text, or its encoding
// cannot hold what the user wrote.
std::optional<Draft> Assemble(const NoteCodec& codec, std::string_view bytes, TextView shown, TextView now,
                              const std::vector<KeptPart>& parts) {
  LineBreakCounts breaks;
  const std::optional<std::vector<KeptBytes>> kept = FindKeptBytes(codec, bytes, shown, parts, breaks);
  if (!kept) return std::nullopt;
  const TextView lineBreak = MostFrequentBreak(breaks);
  Draft draft;
  draft.bytes.reserve(bytes.size() + now.size());
  draft.startEnd = kept->front().now.to;
  std::size_t nowAt = 0;
  for (const KeptBytes& part : *kept) {
    if (part.now.from > nowAt) {
      const std::optional<std::string> typed =
          EncodeTyped(codec, now.substr(nowAt, part.now.from - nowAt), lineBreak, draft.bytes, part.bytes);
      if (!typed) return std::nullopt;
      draft.bytes += *typed;
    } else if (codec.MeetAsCrLf(draft.bytes, part.bytes)) {
      draft.joinsBreaks = true;
    }
    draft.bytes += part.bytes;
    nowAt = part.now.to;
  }
  return draft;
}

// The edited text in the file's own encoding, every byte the user did not
// change kept. Nothing when the file does not match the shown text, or its
// encoding cannot hold the edited text.
std::optional<std::string> EncodeInOwnEncoding(const NoteCodec& codec, std::string_view bytes, TextView shown,
                                               TextView now) {
  std::vector<KeptPart> parts = FindKeptParts(shown, now, FindChange(shown, now));
  std::optional<Draft> draft = Assemble(codec, bytes, shown, now, parts);
  // Only a deletion brings two kept breaks together. Line by line is given
  // up first...
  if (draft && draft->joinsBreaks && parts.size() > 2) {
    parts = {parts.front(), parts.back()};
    draft = Assemble(codec, bytes, shown, now, parts);
  }
  // ...then the CR's break before the deletion is written afresh: the kept
  // start ends a character earlier (a break is never at the very start of
  // the bytes kept), and what it gave up is written as typed text, which
  // never makes a CR LF with the kept LF after it.
  if (draft && draft->joinsBreaks) {
    parts.front().to = draft->startEnd - 1;
    draft = Assemble(codec, bytes, shown, now, parts);
  }
  if (!draft) return std::nullopt;
  // A load takes a leading U+FEFF for the mark: a file without one gets
  // one in front of that character, or a save and a load would lose it.
  const NoteEncoding encoding = codec.file.encoding;
  if (codec.file.markSize == 0 && encoding != NoteEncoding::Legacy && !now.empty() && now.front() == u'\uFEFF') {
    draft->bytes.insert(0, MarkOf(encoding));
  }
  return std::move(draft->bytes);
}

bool Matches(const NoteCodec& codec, TextView shown) {
  LineBreakCounts breaks;
  return WalkNote(codec, shown, breaks, [](std::size_t, std::size_t) {});
}

}  // namespace

bool ShownMatchesFile(std::string_view bytes, TextView shown, const Charset& legacy) {
  return Matches(NoteCodec(bytes, legacy), shown);
}

std::optional<std::string> EncodeEditedNote(std::string_view bytes, TextView shown, TextView now,
                                            const Charset& legacy) {
  const NoteCodec codec(bytes, legacy);
  std::optional<std::string> edited = EncodeInOwnEncoding(codec, bytes, shown, now);
  // An encoding told from the bytes alone (no mark) must still be told
  // from the new bytes, and give the edited text again.
  const DecodedNote& file = codec.file;
  const bool guessed = file.markSize == 0 && file.encoding != NoteEncoding::Utf8;
  if (edited && (!guessed || Matches(NoteCodec(*edited, legacy), now))) return edited;
  if (!guessed || (!edited && !Matches(codec, shown))) return edited;
  // The file's encoding cannot hold the edited text (a character the
  // legacy charset lacks, UTF-16 that every other byte being zero no
  // longer tells): UTF-16 gets its mark in front, a legacy file becomes
  // UTF-8 with the mark, for good. Every line break stays as it was.
  std::string marked = file.encoding == NoteEncoding::Legacy ? std::string(kUtf8Mark) + TextToUtf8(file.text)
                                                             : std::string(MarkOf(file.encoding)) + std::string(bytes);
  return EncodeEditedNote(marked, shown, now, legacy);
}

}  // namespace orvel
