// Orvel's text: UTF-16, as the editor control and the window system hold it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvel {

using Text = std::u16string;
using TextView = std::u16string_view;

// UTF-8 bytes to text. Malformed sequences become U+FFFD, one for each
// maximal ill-formed part, as the Windows conversion does.
Text Utf8ToText(std::string_view bytes);

// Text to UTF-8 bytes. An unpaired surrogate becomes U+FFFD.
std::string TextToUtf8(TextView text);

// A native path's bytes (a POSIX file name may be any bytes) to text, and
// back to the same bytes: UTF-8 where they are UTF-8; each byte of a part
// that is not becomes the lone surrogate U+DC80 to U+DCFF, which stands for
// it and turns back into it. Other unpaired surrogates become U+FFFD.
Text NativeBytesToText(std::string_view bytes);
std::string TextToNativeBytes(TextView text);

// Every byte is one character U+0000 to U+00FF.
std::string Latin1ToUtf8(std::string_view bytes);

// An 8-bit character set of older programs' files (a code page, a
// locale's charset). Decode is nothing where some bytes have no character
// in it, Encode nothing where a character has no bytes in it; neither ever
// puts a stand-in character such as '?' in place of one.
class Charset {
 public:
  virtual ~Charset() = default;
  virtual std::optional<Text> Decode(std::string_view bytes) const = 0;
  virtual std::optional<std::string> Encode(TextView text) const = 0;
};

// Windows-1252, every byte a character: the five bytes it leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the C1 controls of the same numbers,
// so that they come back as they were.
const Charset& Windows1252();

// Decimal digits with a '-' for negative numbers, as "%i" writes them.
Text DecimalText(std::int64_t value);

}  // namespace orvel
