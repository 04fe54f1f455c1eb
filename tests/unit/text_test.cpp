#include "platform/text.h"

#include <gtest/gtest.h>

#include <limits>

namespace orvel {
namespace {

TEST(Utf8ToText, DecodesAndReplacesMalformedSequences) {
  const struct {
    const char* name;
    std::string bytes;
    Text text;
  } cases[] = {
      {"empty", "", u""},
      {"ascii with controls", "a\r\nb\tc", u"a\r\nb\tc"},
      {"two bytes", "\xC3\xA9", u"\u00E9"},
      {"three bytes", "\xE2\x9C\x93", u"\u2713"},
      {"four bytes to a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"lone continuation", "a\x80z", u"a\uFFFDz"},
      {"truncated at the end", "a\xE2\x9C", u"a\uFFFD"},
      {"truncated before ascii", "\xE2\x9Cz", u"\uFFFDz"},
      {"overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead byte", "\xFF", u"\uFFFD"},
      {"zero byte is a character", std::string("a\0b", 3), Text(u"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToText(c.bytes), c.text) << c.name;
}

TEST(TextToUtf8, EncodesAndReplacesUnpairedSurrogates) {
  EXPECT_EQ(TextToUtf8(u"a\u00E9\u2713\U0001F600"), "a\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80");
  EXPECT_EQ(TextToUtf8(Text(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(TextToUtf8(Text(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

// A native file name is any bytes. Each byte of a part that is not UTF-8
// stands in the text as U+DC80 to U+DCFF and comes back as itself.
TEST(NativeBytesToText, KeepsEveryByteOfANameAndGivesItBack) {
  const struct {
    const char* name;
    std::string bytes;
    Text text;
  } cases[] = {
      {"UTF-8 as it is", "caf\xC3\xA9 \xF0\x9F\x98\x80", u"caf\u00E9 \U0001F600"},
      {"a Latin-1 byte", "caf\xE9.txt", u"caf\xDCE9.txt"},
      {"a sequence cut short", "a\xE2\x82", u"a\xDCE2\xDC82"},
      {"a sequence cut short before ASCII", "\xE2\x82z", u"\xDCE2\xDC82z"},
      {"an encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
      {"an overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"bytes never in UTF-8", "\xFF\xFE\xF5", u"\xDCFF\xDCFE\xDCF5"},
      {"a lone continuation byte after a character", "\xC3\xA9\xA9", u"\u00E9\xDCA9"},
      {"a character beyond the first plane, then a byte", "\xF0\x9F\x98\x80\x80", u"\U0001F600\xDC80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NativeBytesToText(c.bytes), c.text) << c.name;
    EXPECT_EQ(TextToNativeBytes(c.text), c.bytes) << c.name;
  }
  // Every name of one or two bytes, and of three from a few bytes, comes back.
  for (int a = 0; a < 256; ++a) {
    for (int b = -1; b < 256; ++b) {
      std::string bytes(1, static_cast<char>(a));
      if (b >= 0) bytes.push_back(static_cast<char>(b));
      ASSERT_EQ(TextToNativeBytes(NativeBytesToText(bytes)), bytes) << a << " " << b;
    }
  }
  const unsigned char some[] = {0x00, 0x41, 0x7F, 0x80, 0xA0, 0xBF, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xFF};
  for (unsigned char a : some) {
    for (unsigned char b : some) {
      for (unsigned char c : some) {
        const std::string bytes{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
        ASSERT_EQ(TextToNativeBytes(NativeBytesToText(bytes)), bytes);
      }
    }
  }
}

// What no byte ever becomes is no name's byte: other unpaired surrogates
// become U+FFFD, as in any text.
TEST(TextToNativeBytes, OtherUnpairedSurrogatesBecomeTheReplacementCharacter) {
  EXPECT_EQ(TextToNativeBytes(u"a\xD800" u"b\xDC7F" u"c\xDD00"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD");
  EXPECT_EQ(TextToUtf8(u"caf\xDCE9"), "caf\xEF\xBF\xBD") << "plain UTF-8 escapes nothing";
}

TEST(Latin1ToUtf8, EveryByteIsOneCharacter) {
  EXPECT_EQ(Latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
  EXPECT_EQ(Utf8ToText(Latin1ToUtf8("\xEF\xBB\xBF\xFF")), u"\u00EF\u00BB\u00BF\u00FF");
}

TEST(DecimalText, WritesAsPercentIDoes) {
  EXPECT_EQ(DecimalText(0), u"0");
  EXPECT_EQ(DecimalText(-7), u"-7");
  EXPECT_EQ(DecimalText(1234567890123), u"1234567890123");
  EXPECT_EQ(DecimalText(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
}

}  // namespace
}  // namespace orvel
