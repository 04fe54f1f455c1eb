// Orvel's text: UTF-16, as the editor control and the window system hold it.
#pragma once

#include <cstdint>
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

// Decimal digits with a '-' for negative numbers, as "%i" writes them.
Text DecimalText(std::int64_t value);

}  // namespace orvel
