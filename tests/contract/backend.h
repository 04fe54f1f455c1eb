// What the toolkit contract asks of each backend's driver beyond the
// toolkit itself: the user's and the system's part, and a few looks inside.
// Each backend's driver is a file of its own beside this one (driver_fake.h,
// driver_win32.h, driver_qt.h); the cases are in toolkit_contract_test.cpp.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/toolkit.h"

namespace orvel::contract {

constexpr int kEditor = 11;
constexpr int kInput = 12;
// A second window, as the program's find window: a field and two buttons.
constexpr int kToolWindow = 33;
constexpr int kFirstButton = 21;
constexpr int kSecondButton = 22;
// How many clock steps or native messages a wait may take before the test
// gives up on what it waits for.
constexpr int kMaxSteps = 600;

// What the toolkit cannot do or tell by itself: the user's and the
// system's part, and a few looks inside.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual Toolkit& toolkit() = 0;
  // Lets time pass, with native messages handled, until `done` holds;
  // false when it did not within a bounded number of steps.
  virtual bool RunUntil(const std::function<bool()>& done) = 0;
  // From a handler while a message box is open: the user closes it.
  // False when no box is open.
  virtual bool CloseMessageBox() = 0;
  // The user's choice in the next open dialog: a path, or cancel.
  virtual void AnswerNextOpenDialog(std::optional<Text> path) = 0;
  virtual void RequestClose(int window) = 0;
  // False when the control does not take dropped files.
  virtual bool DropFiles(int window, int control, const std::vector<Text>& paths) = 0;
  virtual void EndSession(const std::vector<int>& windows) = 0;
  virtual void Maximise(int window) = 0;
  virtual void Minimise(int window) = 0;
  virtual void Restore(int window) = 0;
  virtual bool IsEnabled(int window) = 0;
  virtual bool IsTopmost(int window) = 0;
  virtual int FocusedControl(int window) = 0;
  virtual bool IsActive(int window) = 0;
  // The colour of all of the editor's text; kMixed when it has several.
  virtual Colour TextColour(int window, int control) = 0;
  virtual bool IsPlainText(int window, int control) = 0;
  // The user brings the window to the front, and it stays there.
  virtual void Activate(int window) = 0;
  // The user presses the key (code and modifiers) and lets go, in the
  // active window; it is handled before this returns, or, from a handler
  // while a box is open, by the box.
  virtual void PressKey(KeyValue key) = 0;
  // Lower-case letters typed one key each into the focused control.
  virtual void Type(const Text& letters) = 0;
  // The user types the letters into the focused control of the active
  // window and closes the window at once: the close request comes while
  // the keys may still wait to be handled, as a window manager's close
  // does when it overtakes keys typed quickly.
  virtual void TypeThenRequestClose(const Text& letters, int window) = 0;
  // What the clipboard holds from now on.
  enum class Clip { Text, Nothing, Picture };
  virtual void SetClipboard(Clip what, const Text& text = {}) = 0;
  // The control paints itself now, with its after-paint hook.
  virtual void Paint(int window, int control) = 0;
  // A window that was just shown is on the screen, its first paint done.
  virtual void Shown(int) {}
  // The window system shows a window of the program with this title.
  virtual bool ShowsTitle(const Text& title) = 0;

  static constexpr Colour kMixed = 0xFFFFFFFF;
};

}  // namespace orvel::contract
