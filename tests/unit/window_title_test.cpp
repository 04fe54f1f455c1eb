// The title policy that every backend follows: when the window system is
// told of a title, as steps a backend carries out.
#include "platform/window_title.h"

#include <gtest/gtest.h>

#include <string>

namespace orvel {
namespace {

// The steps as a short text: "stop", "show:T", "start", in that order.
std::string Describe(const TitleSteps& steps) {
  std::string out;
  if (steps.stopTimer) out += "stop ";
  if (steps.show) out += "show:" + std::string(steps.show->begin(), steps.show->end()) + " ";
  if (steps.startTimer) out += "start ";
  return out.empty() ? "-" : out.substr(0, out.size() - 1);
}

// A window on the screen that has painted: new titles wait for the timer.
WindowTitle Painted(const Text& initial) {
  WindowTitle title(initial);
  title.WindowShown();
  title.WindowPainted();
  return title;
}

TEST(WindowTitle, WaitsAFrameOnlyWhileThereIsAPaintToHoldUp) {
  const struct {
    const char* what;
    bool shown, painted;
    std::string steps;
  } cases[] = {
      {"hidden", false, false, "stop show:b"},
      {"hidden, a paint before it was shown", false, true, "stop show:b"},
      {"shown, not painted yet", true, false, "stop show:b"},
      {"shown and painted", true, true, "start"},
  };
  for (const auto& c : cases) {
    WindowTitle title(u"a");
    if (c.shown) title.WindowShown();
    if (c.painted) title.WindowPainted();
    EXPECT_EQ(Describe(title.Set(u"b")), c.steps) << c.what;
    EXPECT_EQ(title.Asked(), u"b") << c.what;
  }
}

TEST(WindowTitle, TitlesInQuickSuccessionShowTheLastOnce) {
  WindowTitle title = Painted(u"a");
  EXPECT_EQ(Describe(title.Set(u"b")), "start");
  EXPECT_EQ(Describe(title.Set(u"c")), "-") << "the running timer is not started over";
  EXPECT_EQ(title.Shown(), u"a");
  EXPECT_EQ(Describe(title.TimerFired()), "stop show:c");
  EXPECT_EQ(title.Shown(), u"c");
  EXPECT_EQ(Describe(title.TimerFired()), "stop") << "a late tick shows nothing again";
}

TEST(WindowTitle, ATitleSetBackInTimeIsNeverShown) {
  WindowTitle title = Painted(u"a");
  EXPECT_EQ(Describe(title.Set(u"b")), "start");
  EXPECT_EQ(Describe(title.Set(u"a")), "stop");
  EXPECT_FALSE(title.Waiting());
  EXPECT_EQ(Describe(title.Set(u"a")), "-");
}

TEST(WindowTitle, HidingForgetsThePaint) {
  WindowTitle title = Painted(u"a");
  title.WindowHidden();
  EXPECT_EQ(Describe(title.Set(u"b")), "stop show:b");
  title.WindowShown();
  EXPECT_EQ(Describe(title.Set(u"c")), "stop show:c") << "shown again, not painted yet";
  title.WindowPainted();
  EXPECT_EQ(Describe(title.Set(u"d")), "start");
}

}  // namespace
}  // namespace orvel
