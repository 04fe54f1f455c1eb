#include "platform/text.h"

#include <algorithm>
#include <iterator>

namespace orvel {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(Text& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// A byte of a part that is not UTF-8, kept as the lone surrogate U+DC80 to
// U+DCFF that stands for it in a native path.
constexpr char16_t kEscapedByte = 0xDC00;

// `escape`: each byte of a malformed part is kept as its escape; otherwise
// the part is one U+FFFD.
Text DecodeUtf8(std::string_view bytes, bool escape) {
  Text out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  while (i < n) {
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int need = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2;
      cp = b0 & 0x0F;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3;
      cp = b0 & 0x07;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      out.push_back(escape ? static_cast<char16_t>(kEscapedByte + b0) : static_cast<char16_t>(kReplacement));
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      const unsigned char lower = k == 0 ? lo : 0x80;
      const unsigned char upper = k == 0 ? hi : 0xBF;
      if (j >= n || byte(j) < lower || byte(j) > upper) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (byte(j) & 0x3F);
    }
    if (ok) {
      AppendUtf16(out, cp);
    } else if (escape) {
      for (std::size_t k = i; k < j; ++k) out.push_back(static_cast<char16_t>(kEscapedByte + byte(k)));
    } else {
      out.push_back(static_cast<char16_t>(kReplacement));
    }
    i = j;  // skip the maximal part that was valid so far
  }
  return out;
}

// `unescape`: a lone U+DC80 to U+DCFF becomes the byte it stands for;
// otherwise, as every other unpaired surrogate, U+FFFD.
std::string EncodeUtf8(TextView text, bool unescape) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (unescape && cp >= kEscapedByte + 0x80 && cp <= kEscapedByte + 0xFF) {
      out.push_back(static_cast<char>(cp - kEscapedByte));
      continue;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace

Text Utf8ToText(std::string_view bytes) { return DecodeUtf8(bytes, false); }

std::string TextToUtf8(TextView text) { return EncodeUtf8(text, false); }

Text NativeBytesToText(std::string_view bytes) { return DecodeUtf8(bytes, true); }

std::string TextToNativeBytes(TextView text) { return EncodeUtf8(text, true); }

std::string Latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

namespace {

// 0x80 to 0x9F; the rest of Windows-1252 is Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

class Windows1252Charset final : public Charset {
 public:
  std::optional<Text> Decode(std::string_view bytes) const override {
    Text out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      out.push_back(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
  }

  std::optional<std::string> Encode(TextView text) const override {
    std::string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
      if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out.push_back(static_cast<char>(c));
        continue;
      }
      const char16_t* const end = std::end(kWindows1252High);
      const char16_t* const found = std::find(std::begin(kWindows1252High), end, c);
      if (found == end) return std::nullopt;
      out.push_back(static_cast<char>(0x80 + (found - std::begin(kWindows1252High))));
    }
    return out;
  }
};

}  // namespace

const Charset& Windows1252() {
  static const Windows1252Charset charset;
  return charset;
}

Text DecimalText(std::int64_t value) {
  // Work on the unsigned magnitude so that the smallest value has no overflow.
  std::uint64_t magnitude =
      value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
  Text digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits.insert(digits.begin(), u'-');
  return digits;
}

}  // namespace orvel
