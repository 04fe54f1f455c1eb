#include "platform/window_title.h"

namespace orvel {

TitleSteps WindowTitle::Set(const Text& title) {
  asked_ = title;
  if (!visible_ || !painted_) return ShowNow();  // not on the screen: nothing to hold up
  if (asked_ == shown_) {
    // Set back before the window system heard of the other one.
    TitleSteps steps;
    steps.stopTimer = waiting_;
    waiting_ = false;
    return steps;
  }
  // Once running, the timer is left alone (starting it again would start
  // it over): keys in quick succession cannot hold the title back.
  TitleSteps steps;
  steps.startTimer = !waiting_;
  waiting_ = true;
  return steps;
}

TitleSteps WindowTitle::TimerFired() { return ShowNow(); }

TitleSteps WindowTitle::ShowNow() {
  TitleSteps steps;
  // A native timer may repeat until it is stopped.
  steps.stopTimer = true;
  waiting_ = false;
  if (asked_ != shown_) {
    shown_ = asked_;
    steps.show = shown_;
  }
  return steps;
}

}  // namespace orvel
