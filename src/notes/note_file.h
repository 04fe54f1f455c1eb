// Note files: the size limit, which notes are painted, and the bytes on disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/system.h"
#include "platform/text.h"

namespace orvel {

// 16384 for a path ending exactly in ".orv", 65536 for any other: past it,
// the title says so.
std::int64_t TextLimit(TextView path);

// The largest file opened as a note: far past any note's limit, so that
// every note Orvel wrote opens again, while a file that never ends (a
// growing log, a file of the kernel's) is still cut off.
inline constexpr std::int64_t kLargestNote = std::int64_t{64} << 20;

// Whether the digits of the note at this path are painted: ".orv", a file
// name of twelve characters, or "201" anywhere in the path.
bool HighlightRule(TextView path);

// Whether the caret goes to the end after loading: a name in the path that
// starts with "201" (the platform's separator, then "201").
bool CaretRule(TextView path, char16_t separator);

struct DecodedNote {
  Text text;
  // The editor can hold all of the file: no UTF-16 or UTF-32 mark, no zero
  // byte, valid UTF-8 throughout. Saving a file that is not whole would
  // destroy what the editor never showed.
  bool whole = true;
};

// A UTF-8 mark is skipped; the rest decoded as UTF-8, line breaks as they
// are.
DecodedNote DecodeNoteFile(std::string_view bytes);

// The editor's text as the file holds it: UTF-8, no mark (unless the text
// starts with U+FEFF, which a load would take for one).
std::string EncodeNoteFile(TextView text);

// Whether the editor, showing `shown` for a file of these bytes, holds every
// character of it: the texts agree character for character, and each line
// break the editor shows (CR LF) stands for one break of the file, however
// the file writes it (LF, CR LF, CR, a paragraph separator...). Only then
// can a save give back the bytes the user did not change.
bool ShownMatchesFile(std::string_view bytes, TextView shown);

// The bytes of a file that showed as `shown` when it held `bytes`, now that
// the editor shows `now`: the bytes before and after the part that changed
// stay as they were, line breaks and the UTF-8 mark included; the changed
// part is written afresh, each line break in the file's most frequent style
// (CR LF in a file without one). Nothing when `shown` does not match the
// bytes.
std::optional<std::string> EncodeEditedNote(std::string_view bytes, TextView shown, TextView now);

// A 64-bit FNV-1a hash of the bytes, continued from `hash` when the bytes
// come in pieces.
inline constexpr std::uint64_t kFreshHash = 0xcbf29ce484222325ULL;
std::uint64_t NoteHash(std::string_view bytes, std::uint64_t hash = kFreshHash);

}  // namespace orvel
