// The fake's user and clock: what a test does to the fake window system as
// the user (typing, keys, clicks, resizing, closing, dropping files,
// pasting, painting) and as time passing. Each raises what the native
// control would. The window system itself is fake_toolkit.cpp.
#include <algorithm>

#include "platform/fake/fake_toolkit.h"

namespace orvel {

void FakeToolkit::Type(const Text& text, int window, int control) {
  if (!Ctl(window, control)) return;
  // Each typed character is one change, as keystrokes are.
  for (const char16_t c : text) ReplaceSelection(window, control, Text(1, c == u'\n' ? u'\r' : c));
}

void FakeToolkit::Backspace(int window, int control) {
  Control* c = Ctl(window, control);
  if (!c) return;
  int start = std::min(c->selectionStart, c->selectionEnd);
  const int end = std::max(c->selectionStart, c->selectionEnd);
  if (start == end) {
    if (start == 0) return;
    --start;
  }
  c->undo.push_back({c->text, c->selectionStart, c->selectionEnd});
  const auto from = c->text.begin() + start, to = c->text.begin() + end;
  if (c->asked.kind == ControlKind::Editor) c->breaks -= static_cast<int>(std::count(from, to, u'\r'));
  c->text.erase(from, to);
  c->selectionStart = c->selectionEnd = start;
  Changed(window, control);
}

void FakeToolkit::Select(int start, int end, int window, int control) {
  SetSelection(window, control, start, end);
}

void FakeToolkit::Click(int window, int control) {
  if (Ctl(window, control)) events_.Raise({kControlEvent, window, control, kButtonClicked});
}

void FakeToolkit::ResizeByUser(int window, int innerWidth, int innerHeight) {
  Window* w = Win(window);
  if (!w) return;
  w->state = WindowState::Normal;
  w->normal.innerWidth = innerWidth;
  w->normal.innerHeight = innerHeight;
  RaiseSize(window);
}

void FakeToolkit::Minimise(int window) {
  if (Window* w = Win(window)) {
    w->restoresMaximised = w->state == WindowState::Maximised;
    w->state = WindowState::Minimised;  // no size event
  }
}

void FakeToolkit::Maximise(int window) {
  if (Window* w = Win(window)) {
    w->state = WindowState::Maximised;
    RaiseSize(window);
  }
}

void FakeToolkit::Restore(int window) {
  if (Window* w = Win(window)) {
    // A window minimised from maximised comes back maximised.
    w->state = w->state == WindowState::Minimised && w->restoresMaximised ? WindowState::Maximised
                                                                           : WindowState::Normal;
    w->restoresMaximised = false;
    RaiseSize(window);
  }
}

void FakeToolkit::RequestClose(int window) {
  if (Win(window)) events_.Raise({kCloseEvent, window, window, 0});
}

void FakeToolkit::DropFiles(std::vector<Text> paths, int window, int control) {
  Control* c = Ctl(window, control);
  if (!c || !c->acceptsDrops) return;
  dropped_ = std::move(paths);
  events_.Raise({kDropEvent, window, control, 0});
}

void FakeToolkit::EndSession() {
  sessionEnd_.Run();
}

void FakeToolkit::PressKey(KeyValue key) {
  // The box's own loop consults no shortcut table, and the program's
  // windows are disabled while it is open.
  if (modalOpen_) return;
  Window* w = Win(active_);
  if (!w || !w->enabled) return;
  const int window = active_;
  const Control* focused = Ctl(window, w->focusedControl);
  const bool inEditor = focused && focused->asked.kind == ControlKind::Editor;
  // Every window has a table, Tab and Shift+Tab in it from the start.
  const ShortcutTable& table = shortcuts_[window];
  if (OfferedToTable(key, inEditor)) {
    if (const ShortcutEntry* entry = table.Match(key)) {
      if (entry->command == kFocusNextCommand || entry->command == kFocusPreviousCommand) {
        MoveFocus(window, entry->command == kFocusNextCommand);
      } else {
        events_.Raise({kCommandEvent, window, entry->command, 0});
      }
      return;
    }
  }
  // Unmatched keys reach the focused control; the fake knows what Enter and
  // Tab type into an editor, and that a button takes Enter as nothing.
  if (!inEditor) return;
  if (key == kKeyReturn) Type(u"\r", window, w->focusedControl);
  if (key == kKeyTab) Type(u"\t", window, w->focusedControl);
  if (key == Ctrl('V') || key == (kShiftKey | kKeyInsert)) Paste(window, w->focusedControl);
  if (key == Ctrl('Z')) Undo(window, w->focusedControl);
}

void FakeToolkit::Paste(int window, int control) {
  if (clipboard_ && !clipboard_->empty()) ReplaceSelection(window, control, *clipboard_);
}

void FakeToolkit::Undo(int window, int control) {
  Control* c = Ctl(window, control);
  if (!c || c->undo.empty()) return;
  Control::Before before = std::move(c->undo.back());
  c->undo.pop_back();
  c->text = std::move(before.text);
  c->breaks = static_cast<int>(std::count(c->text.begin(), c->text.end(), u'\r'));
  c->selectionStart = before.selectionStart;
  c->selectionEnd = before.selectionEnd;
  Changed(window, control);
}

void FakeToolkit::MoveFocus(int window, bool forward) {
  std::vector<int> stops;  // tab stops in the order of creation
  for (const ControlSpec& asked : creationOrder_) {
    if (asked.window == window && asked.kind != ControlKind::StaticText) stops.push_back(asked.number);
  }
  Window* w = Win(window);
  const auto found = std::find(stops.begin(), stops.end(), w->focusedControl);
  const int at = found == stops.end() ? -1 : static_cast<int>(found - stops.begin());
  const int next = NextFocusPlace(static_cast<int>(stops.size()), at, !forward);
  if (next < 0) return;
  w->focusedControl = stops[static_cast<std::size_t>(next)];
}

FakeToolkit::Painted FakeToolkit::Paint(int window, int control) {
  const Control* c = Ctl(window, control);
  return PaintPart(c ? Rect{0, 0, c->width, c->height} : Rect{}, window, control);
}

FakeToolkit::Painted FakeToolkit::PaintPart(Rect repainted, int window, int control) {
  struct Canvas final : PaintCanvas {
    explicit Canvas(Rect part) : repainted(part) {}
    Rect Repainted() override { return repainted; }
    Rect repainted;
    Painted painted;
    Colour colour = 0;
    void Open(const Rect& clip, int font) override {
      painted.opened = true;
      painted.clip = clip;
      painted.font = font;
    }
    void SetTextColour(Colour c) override { colour = c; }
    // A run: one record per character, each in its cell.
    void DrawRun(TextView characters, const Rect& area) override {
      ++painted.draws;
      Rect cell = area;
      for (const char16_t character : characters) {
        painted.drawn.push_back({character, colour, cell});
        cell.left += kCellWidth;
      }
    }
  } canvas(repainted);
  Control* c = Ctl(window, control);
  if (c) Win(window)->title.WindowPainted();
  if (c && c->afterPaint) {
    const AfterPaint hook = c->afterPaint;  // a copy: the hook may replace itself
    hook(canvas);
  }
  return canvas.painted;
}

void FakeToolkit::Advance(std::int64_t milliseconds) {
  const std::int64_t target = system_.MonotonicMilliseconds() + milliseconds;
  for (;;) {
    Timer* next = nullptr;
    for (Timer& timer : timers_) {
      if (timer.due <= target && (!next || timer.due < next->due)) next = &timer;
    }
    // Titles that come due first are shown first.
    Window* titled = nullptr;
    for (auto& [number, w] : windows_) {
      if (w.closed || !w.titleDue || *w.titleDue > target) continue;
      if (!titled || *w.titleDue < *titled->titleDue) titled = &w;
    }
    if (titled && (!next || *titled->titleDue <= next->due)) {
      if (*titled->titleDue > system_.MonotonicMilliseconds()) system_.SetMonotonicMilliseconds(*titled->titleDue);
      titled->titleDue.reset();
      Carry(*titled, titled->title.TimerFired());
      continue;
    }
    if (!next) break;
    const Timer fired = *next;
    next->due += next->period;
    if (fired.due > system_.MonotonicMilliseconds()) system_.SetMonotonicMilliseconds(fired.due);
    events_.Raise({kTimerEvent, fired.window, fired.timer, 0});
  }
  // A nested advance (inside a box) may already have gone further.
  if (system_.MonotonicMilliseconds() < target) system_.SetMonotonicMilliseconds(target);
}

}  // namespace orvel
