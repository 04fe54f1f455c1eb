// The end of the user's session (log-off, shut-down, a termination signal,
// a lost display), portable: the program's handler runs once, however
// often and in however many ways the window system says so (every window
// hears of it; a signal may come twice). A backend owns one, gives it the
// handler from OnSessionEnd and calls Run for each native notice.
#pragma once

#include <functional>
#include <utility>

namespace orvel {

class SessionEnd {
 public:
  void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }

  void Run() {
    if (ended_) return;
    ended_ = true;
    if (handler_) handler_();
  }

 private:
  std::function<void()> handler_;
  bool ended_ = false;
};

}  // namespace orvel
