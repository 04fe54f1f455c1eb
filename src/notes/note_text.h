// A note's text and the bytes of its file: which encoding the bytes are
// in, decoding what a load reads, and encoding text in that encoding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace orvel {

// The encodings a note file may be in. Legacy is the 8-bit character set
// that the system gives for files of older programs (System::LegacyCharset).
enum class NoteEncoding { Utf8, Utf16Le, Utf16Be, Legacy };

struct DecodedNote {
  Text text;
  // The editor can hold all of the file: its bytes are text in one of the
  // encodings, as told below, and hold no zero character. Saving a file
  // that is not whole would destroy what the editor never showed.
  bool whole = true;
  NoteEncoding encoding = NoteEncoding::Utf8;
  // The bytes of the mark before the text (0 where there is none).
  std::size_t markSize = 0;
  // Every character of a legacy file is one byte.
  bool singleBytes = false;
};

// The encoding is told by the bytes:
// - a UTF-8 mark: UTF-8, the rest must be valid UTF-8;
// - a UTF-16 mark (FF FE, FE FF; not a UTF-32 one): UTF-16 of that order;
// - no mark and valid UTF-8: UTF-8;
// - no mark, zero bytes and an even size where every other byte is zero,
//   and only those: UTF-16 without a mark (text of the first 256 characters);
// - no mark, no zero byte, not UTF-8: the legacy charset.
// Anything else (other zero bytes, an odd UTF-16 size, a zero character) is
// not whole. Line breaks stay as they are.
DecodedNote DecodeNoteFile(std::string_view bytes, const Charset& legacy);

// How many bytes of the file the code unit text[i] of a decoded note takes
// (a pair of surrogates takes all of its bytes on its first half).
std::size_t CodeUnitBytes(const DecodedNote& note, const Charset& legacy, std::size_t i);

// Text in an encoding, without a mark; nothing where a character has no
// bytes in it (only the legacy charset may lack some).
std::optional<std::string> EncodeText(NoteEncoding encoding, const Charset& legacy, TextView text);

// The encoding's mark (none for the legacy charset).
std::string_view MarkOf(NoteEncoding encoding);

// The editor's text as a new file holds it: UTF-8, no mark (unless the
// text starts with U+FEFF, which a load would take for one).
std::string EncodeNoteFile(TextView text);

// The UTF-8 mark, which a load skips.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
bool StartsWithUtf8Mark(std::string_view bytes);

}  // namespace orvel
