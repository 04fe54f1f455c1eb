// The find window's search on arbitrary text. The input is the typed search
// text, a line break, then the note. Both are lowered the way a search
// compares them (ASCII here: the fake system's full rule lives with its
// in-memory files, which this target has no use for).
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/find_window.h"

namespace {

orvel::Text Lowered(orvel::Text text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
  }
  return text;
}

orvel::Text Ascii(const std::string& text) { return orvel::Text(text.begin(), text.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find('\n');
  const std::string_view typed = bytes.substr(0, split);
  const std::string_view note = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);

  const orvel::Text typedText = orvel::Utf8ToText(typed);
  const orvel::Text translated = orvel::TranslateEscapes(typedText);
  // Each escape is two characters that become one, and none is left over.
  if (translated.size() > typedText.size()) __builtin_trap();
  if (translated.find(u"\\n") != orvel::Text::npos || translated.find(u"\\t") != orvel::Text::npos) __builtin_trap();

  const orvel::Text search = Lowered(translated);
  const orvel::Text text = Lowered(orvel::Utf8ToText(note));

  const int count = orvel::CountMatches(text, search);
  if (count < 0) __builtin_trap();
  if (search.empty()) {
    if (count != 0) __builtin_trap();
  } else {
    // Matches do not overlap, so they fit in the text; and the search text
    // in front is one more match, found first, after which the count goes
    // on as in the text alone.
    if (static_cast<std::uint64_t>(count) * search.size() > text.size()) __builtin_trap();
    if (orvel::CountMatches(search + text, search) != count + 1) __builtin_trap();
  }

  const orvel::Text label = orvel::MatchLabelText(count);
  const orvel::Text expected = Ascii(std::to_string(count) + (count == 1 ? " match" : " matches"));
  if (label != expected) __builtin_trap();
  return 0;
}
