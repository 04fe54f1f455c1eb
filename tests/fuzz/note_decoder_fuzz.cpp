// Note file decoding on arbitrary bytes. A note that decodes as whole is
// one the program will write back over the file, so writing its text must
// give the file's bytes again (less a UTF-8 mark, kept where the text starts
// with the mark's own character) and load back as the same text; anything
// the editor cannot hold must not be whole.
#include <cstdint>
#include <string_view>

#include "notes/note_text.h"

namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace std::string_view_literals;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const orvel::DecodedNote note = orvel::DecodeNoteFile(bytes);

  const bool foreignMark =
      StartsWith(bytes, "\xFF\xFE"sv) || StartsWith(bytes, "\xFE\xFF"sv) || StartsWith(bytes, "\x00\x00\xFE\xFF"sv);
  if ((foreignMark || bytes.find('\0') != std::string_view::npos) && note.whole) __builtin_trap();

  if (note.whole) {
    std::string_view body = bytes;
    if (StartsWith(body, "\xEF\xBB\xBF"sv)) body.remove_prefix(3);
    const std::string written = orvel::EncodeNoteFile(note.text);
    if (written != (StartsWith(body, "\xEF\xBB\xBF"sv) ? bytes : body)) __builtin_trap();
    const orvel::DecodedNote again = orvel::DecodeNoteFile(written);
    if (!again.whole || again.text != note.text) __builtin_trap();
  }
  return 0;
}
