// The command line on arbitrary text: how it splits into parameters, and
// how each parameter reads as a number of the window's geometry.
#include <cstdint>
#include <string_view>

#include "app/command_line.h"
#include "core/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const orvel::Text line = orvel::Utf8ToText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const orvel::Text& token : orvel::TokenizeCommandLine(line)) {
    // Only a quoted parameter holds a space: it stands in the line right
    // after its opening quote, and runs no further than the next quote.
    if (token.find(u' ') != orvel::Text::npos &&
        (token.find(u'"') != orvel::Text::npos || line.find(u'"' + token) == orvel::Text::npos)) {
      __builtin_trap();
    }

    const std::int64_t value = orvel::NumberTextValue(token);
    if (orvel::NumberTextValue(u" \t  \t" + token) != value) __builtin_trap();
    // A sign in front negates, in the same 64 bits, when the text has none
    // of its own (and no blanks that would come before the sign).
    const bool bare = token.empty() || (token[0] != u' ' && token[0] != u'\t' && token[0] != u'-' && token[0] != u'+');
    if (bare && orvel::NumberTextValue(u'-' + token) != static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(value))) {
      __builtin_trap();
    }

    // The low 32 bits: the same number modulo 2^32, and the number itself
    // when it fits.
    const std::int32_t low = orvel::Low32(value);
    if (((static_cast<std::uint64_t>(value) - static_cast<std::uint64_t>(static_cast<std::int64_t>(low))) & 0xFFFFFFFFu) != 0) {
      __builtin_trap();
    }
    if (value >= INT32_MIN && value <= INT32_MAX && low != value) __builtin_trap();
  }
  return 0;
}
