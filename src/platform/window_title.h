// A window's title: as the program set it, as the window system shows it,
// and when the window system hears of a new one. A new title makes the
// window manager draw the frame again, which holds up the frame that shows
// a typed character when the two meet: the window system is told
// kTitleFrame milliseconds later, when the character is on the screen.
// Titles set in quick succession show the last one; a title set back to
// the one shown shows nothing. A window that is hidden, or that has not
// painted since it came on the screen, has no frame to hold up and gets its
// title at once.
//
// Portable: each backend owns one per window, tells it what happened
// (shown, hidden, painted, the title timer ran out) and carries out the
// steps it gives back. Nothing here touches a window system.
#pragma once

#include <optional>

#include "platform/text.h"

namespace orvel {

// How much later than SetTitle the window system shows a window's new
// title, in milliseconds: one frame.
inline constexpr int kTitleFrame = 16;

// What a backend does, in this order: stop the window's title timer, give
// the window system a title, start the title timer (once, kTitleFrame).
struct TitleSteps {
  bool stopTimer = false;
  std::optional<Text> show;
  bool startTimer = false;
};

class WindowTitle {
 public:
  // The title the native window is made with: shown from the start.
  explicit WindowTitle(Text initial = {}) : asked_(initial), shown_(std::move(initial)) {}

  // As the program last set it.
  const Text& Asked() const { return asked_; }
  // As the window system was last told.
  const Text& Shown() const { return shown_; }
  bool Waiting() const { return waiting_; }

  [[nodiscard]] TitleSteps Set(const Text& title);
  // The window came on the screen (shown, mapped), or left it (hidden).
  void WindowShown() { visible_ = true; }
  void WindowHidden() {
    visible_ = false;
    painted_ = false;
  }
  // The window has painted, with nothing left to paint. A paint while it is
  // not on the screen counts for nothing.
  void WindowPainted() { painted_ = painted_ || visible_; }
  // The title timer ran out.
  [[nodiscard]] TitleSteps TimerFired();

 private:
  TitleSteps ShowNow();

  Text asked_, shown_;
  bool visible_ = false;
  bool painted_ = false;
  bool waiting_ = false;  // the title timer runs
};

}  // namespace orvel
