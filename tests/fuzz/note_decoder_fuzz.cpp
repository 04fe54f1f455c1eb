// Note file decoding on arbitrary bytes. A note that decodes as whole is
// one the program will write back over the file, so its text in its
// encoding, after its mark, must give the file's bytes again. A UTF-8 note
// written afresh gives them too (less a UTF-8 mark, kept where the text
// starts with the mark's own character) and loads back as the same text.
// Zero bytes are whole only as UTF-16; UTF-32 never is.
#include <cstdint>
#include <string_view>

#include "notes/note_text.h"

namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace std::string_view_literals;
  using orvel::NoteEncoding;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const orvel::Charset& legacy = orvel::Windows1252();
  const orvel::DecodedNote note = orvel::DecodeNoteFile(bytes, legacy);
  if (!note.whole) return 0;

  const bool utf16 = note.encoding == NoteEncoding::Utf16Le || note.encoding == NoteEncoding::Utf16Be;
  if (StartsWith(bytes, "\xFF\xFE\0\0"sv) || StartsWith(bytes, "\0\0\xFE\xFF"sv)) __builtin_trap();
  if (bytes.find('\0') != std::string_view::npos && !utf16) __builtin_trap();
  if (note.text.find(u'\0') != orvel::Text::npos) __builtin_trap();
  if (note.markSize != 0 && bytes.substr(0, note.markSize) != orvel::MarkOf(note.encoding)) __builtin_trap();
  const auto body = orvel::EncodeText(note.encoding, legacy, note.text);
  if (!body || bytes.substr(note.markSize) != *body) __builtin_trap();
  const orvel::DecodedNote same = orvel::DecodeNoteFile(bytes, legacy);
  if (same.text != note.text || same.encoding != note.encoding) __builtin_trap();

  if (note.encoding == NoteEncoding::Utf8) {
    const std::string_view rest = bytes.substr(note.markSize);
    const std::string written = orvel::EncodeNoteFile(note.text);
    if (written != (StartsWith(rest, "\xEF\xBB\xBF"sv) ? bytes : rest)) __builtin_trap();
    const orvel::DecodedNote again = orvel::DecodeNoteFile(written, legacy);
    if (!again.whole || again.text != note.text) __builtin_trap();
  }
  return 0;
}
