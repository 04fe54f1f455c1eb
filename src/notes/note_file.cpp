#include "notes/note_file.h"

#include <algorithm>

#include "notes/locations.h"

namespace orvel {

namespace {

bool EndsWithOrv(TextView path) { return path.size() >= 4 && path.substr(path.size() - 4) == u".orv"; }

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::int64_t TextLimit(TextView path) { return EndsWithOrv(path) ? 16384 : 65536; }

bool HighlightRule(TextView path) {
  return EndsWithOrv(path) || PathFileName(path).size() == 12 || path.find(u"201") != TextView::npos;
}

bool CaretRule(TextView path) { return path.find(u"\\201") != TextView::npos; }

DecodedNote DecodeNoteFile(std::string_view bytes) {
  using namespace std::string_view_literals;
  DecodedNote note;
  // UTF-16 and UTF-32 marks: the text is not UTF-8 at all.
  if (StartsWith(bytes, "\xFF\xFE"sv) || StartsWith(bytes, "\xFE\xFF"sv) ||
      StartsWith(bytes, "\x00\x00\xFE\xFF"sv)) {
    note.whole = false;
  } else if (StartsWith(bytes, "\xEF\xBB\xBF"sv)) {
    bytes.remove_prefix(3);
  }
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string_view::npos) {
    note.whole = false;
    bytes = bytes.substr(0, zero);
  }
  note.text = Utf8ToText(bytes);
  // Malformed UTF-8 decodes to U+FFFD; an encoded U+FFFD survives the trip.
  if (note.whole && TextToUtf8(note.text) != bytes) note.whole = false;
  return note;
}

std::string EncodeNoteFile(TextView text) {
  // A load skips one UTF-8 mark, so a text that starts with the character
  // of the mark (U+FEFF) gets a mark of its own in front, or the character
  // would be gone after one save and load.
  if (!text.empty() && text.front() == u'\uFEFF') return "\xEF\xBB\xBF" + TextToUtf8(text);
  return TextToUtf8(text);
}

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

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
  std::size_t byte = StartsWith(bytes, kUtf8Mark) ? kUtf8Mark.size() : 0;
  // Whether the rest of the file can start where the rest of the shown text
  // starts: one character of look-ahead picks between the ways a break may
  // be written.
  auto fits = [&](std::size_t fileAt, std::size_t shownAt) {
    if (shownAt == shown.size()) return fileAt == file.size();
    if (fileAt >= file.size()) return false;
    return StartsCrLf(shown, shownAt) || file[fileAt] == shown[shownAt];
  };
  if (!visit(j, byte)) return true;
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
    if (!visit(j, byte)) return true;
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

}  // namespace

bool ShownMatchesFile(std::string_view bytes, TextView shown) {
  LineBreakCounts breaks;
  return WalkNote(bytes, shown, breaks, [](std::size_t, std::size_t) { return true; });
}

std::optional<std::string> EncodeEditedNote(std::string_view bytes, TextView shown, TextView now) {
  // The one part that changed: all before it and all after it are the same.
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
  // Kept: the bytes up to the last place at or before `same` where a
  // character starts on both sides, and from the first such place at or
  // after the unchanged end.
  std::size_t keepBefore = same, keepFrom = shown.size() - sameAtEnd;
  for (;;) {
    std::size_t keptBefore = 0, bytesBefore = 0, keptFrom = 0, bytesFrom = 0;
    bool foundEnd = false;
    LineBreakCounts breaks;
    const bool matched = WalkNote(bytes, shown, breaks, [&](std::size_t at, std::size_t byte) {
      if (at <= keepBefore) {
        keptBefore = at;
        bytesBefore = byte;
      }
      if (!foundEnd && at >= keepFrom) {
        foundEnd = true;
        keptFrom = at;
        bytesFrom = byte;
      }
      return true;
    });
    if (!matched || !foundEnd) return std::nullopt;
    const std::size_t keptAfter = shown.size() - keptFrom;
    const TextView changed = now.substr(keptBefore, now.size() - keptAfter - keptBefore);
    const std::string_view before = bytes.substr(0, bytesBefore), after = bytes.substr(bytesFrom);
    // Only a deletion can bring a kept CR and a kept LF together, which a
    // file would read as one CR LF: the CR's break is written afresh.
    if (changed.empty() && !before.empty() && before.back() == '\r' && !after.empty() && after.front() == '\n') {
      keepBefore = keptBefore - 1;  // a break is never at the very start of the bytes kept
      continue;
    }
    const std::string typed = EncodeTyped(changed, MostFrequentBreak(breaks), before, after);
    const std::string_view left = typed.empty() ? after : std::string_view(typed);
    std::string out;
    out.reserve(before.size() + typed.size() + after.size() + kUtf8Mark.size());
    // A load takes a leading U+FEFF for the mark: a file without one gets
    // one in front of that character, or a save and a load would lose it.
    if (before.empty() && StartsWith(left, kUtf8Mark)) out += kUtf8Mark;
    out += before;
    out += typed;
    out += after;
    return out;
  }
}

std::uint64_t NoteHash(std::string_view bytes, std::uint64_t hash) {
  for (const unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

NoteBytes ReadNoteBytes(System& system, const Text& path, std::int64_t limit, const FileMode& mode) {
  NoteBytes read;
  // Asked before anything is opened: opening a pipe or a device may wait
  // for ever, or do something to the device.
  const FileStamp before = system.Inspect(path);
  if (before.kind == PathKind::Special) {
    read.outcome = ReadOutcome::NotAFile;
    return read;
  }
  if (before.kind == PathKind::File && before.size > limit) {
    read.outcome = ReadOutcome::TooLarge;
    return read;
  }
  auto file = system.OpenFile(path, mode);
  if (!file) return read;
  read.stamp = system.Inspect(path);  // the open may have made the file
  if (!file->Read(static_cast<std::size_t>(limit) + 1, read.bytes)) {
    read.outcome = ReadOutcome::Unreadable;
  } else if (static_cast<std::int64_t>(read.bytes.size()) > limit) {
    read.outcome = ReadOutcome::TooLarge;
  } else {
    read.outcome = ReadOutcome::Read;
  }
  return read;
}

}  // namespace orvel
