#include "core/dates.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(DateValue, CountsLocalSecondsWithinTheSigned32BitRange) {
  const struct {
    LocalDateTime time;
    DateValue value;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0}, 0},
      {{2018, 3, 7, 14, 5, 9}, 1520431509},
      {{2000, 2, 29, 23, 59, 59}, 951868799},
      {{2038, 1, 19, 3, 14, 7}, 2147483647},
      {{2038, 1, 19, 3, 14, 8}, kNoDate},
      {{1969, 12, 31, 23, 59, 59}, kNoDate},
      {{2026, 13, 1, 0, 0, 0}, kNoDate},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDateValue(c.time), c.value) << c.time.year << "-" << c.time.month;
    if (c.value != kNoDate) {
      const LocalDateTime back = DecodeDateValue(c.value);
      EXPECT_EQ(FillDatePattern(u"%yyyy%mm%dd_%hh%ii%ss", c.value),
                FillDatePattern(u"%yyyy%mm%dd_%hh%ii%ss", EncodeDateValue(back)));
      EXPECT_EQ(back.second, c.time.second);
    }
  }
}

TEST(FillDatePattern, ReplacesTokensInAnyCaseAndCopiesTheRest) {
  const DateValue march7 = EncodeDateValue({2018, 3, 7, 14, 5, 9});
  const DateValue newYear = EncodeDateValue({2018, 1, 1, 9, 5, 3});
  const struct {
    const char16_t* pattern;
    DateValue value;
    const char16_t* text;
  } cases[] = {
      {u"%yyyy-%mm-%dd", march7, u"2018-03-07"},
      {u"%yyyy%mm%dd_%hh%ii%ss", newYear, u"20180101_090503"},
      {u"%YYYY-%Mm-%DD %HH:%II:%SS", march7, u"2018-03-07 14:05:09"},
      {u"%yyyy%mm%dd_%hh%ii%ss", kNoDate, u"00000000_000000"},
      {u"100% %y %yyy %q %", march7, u"100% %y %yyy %q %"},
      {u"%%mm", march7, u"%03"},
      {u"", march7, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(FillDatePattern(c.pattern, c.value), c.text) << TextToUtf8(c.pattern);
}

}  // namespace
}  // namespace orvel
