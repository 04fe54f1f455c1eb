// The fake window system: the reference backend, in memory.
// Implements every Toolkit operation on records: windows (places, states,
// the work areas of made-up screens), controls with their texts, the
// editor's selection, undo and layout (a grid of kCellWidth by
// kCellHeight), shortcut tables, timers on the fake clock, modal boxes and
// the open dialog answered by the test. Titles follow WindowTitle as the
// real backends do: a frame later, timed on the fake clock.
// Quirks it copies on purpose: the editor holds a line break as one CR and
// gives CR LF; a few characters shown as another text (ShowCharacterAs).
// The test's user (typing, keys, clicks, the clock) is in fake_user.cpp.
#include "platform/fake/fake_toolkit.h"

#include <algorithm>

namespace orvel {

namespace {

// The editor holds a line break as one CR; CR LF and a lone LF become one.
Text ToEditorBreaks(const Text& text) {
  Text out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    out.push_back(text[i] == u'\n' ? u'\r' : text[i]);
  }
  return out;
}

Text ToCrLf(const Text& text) {
  Text out;
  out.reserve(text.size() + text.size() / 8);
  for (const char16_t c : text) {
    out.push_back(c);
    if (c == u'\r') out.push_back(u'\n');
  }
  return out;
}

}  // namespace

FakeToolkit::FakeToolkit(FakeSystem& system) : system_(system) {
  events_.SetNativePump([this] {
    if (script_.empty()) {
      RequestClose(0);
      return;
    }
    auto step = std::move(script_.front());
    script_.pop_front();
    step();
  });
}

FakeToolkit::Window* FakeToolkit::Win(int window) {
  auto found = windows_.find(window);
  return found == windows_.end() || found->second.closed ? nullptr : &found->second;
}

FakeToolkit::Control* FakeToolkit::Ctl(int window, int control) {
  if (!Win(window)) return nullptr;
  auto found = controls_.find({window, control});
  return found == controls_.end() ? nullptr : &found->second;
}

const FakeToolkit::Window* FakeToolkit::FindWindowRecord(int window) const {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : &found->second;
}

const FakeToolkit::Control* FakeToolkit::FindControl(int window, int control) const {
  auto found = controls_.find({window, control});
  return found == controls_.end() ? nullptr : &found->second;
}

Text FakeToolkit::EditorText(int window, int control) { return ControlText(window, control); }

Text FakeToolkit::ShownTitle(int window) const {
  const Window* w = FindWindowRecord(window);
  return w && !w->closed ? w->title.Shown() : Text{};
}

// The title timer is a due time on the fake clock (Advance).
void FakeToolkit::Carry(Window& window, const TitleSteps& steps) {
  if (steps.stopTimer) window.titleDue.reset();
  if (steps.startTimer) window.titleDue = system_.MonotonicMilliseconds() + kTitleFrame;
}

void FakeToolkit::Hold(Control& control, Text text) {
  control.undo.clear();
  control.text = std::move(text);
  control.breaks = control.asked.kind == ControlKind::Editor
                       ? static_cast<int>(std::count(control.text.begin(), control.text.end(), u'\r'))
                       : 0;
}

void FakeToolkit::RaiseSize(int window) { events_.Raise({kSizeEvent, window, 0, 0}); }

void FakeToolkit::Changed(int window, int control) {
  if (Ctl(window, control)->asked.kind == ControlKind::Editor) {
    events_.Raise({kControlEvent, window, control, kEditChanged});
  }
}

Rect FakeToolkit::FormattingRect(int window, int control) {
  const Control* c = Ctl(window, control);
  return c ? Rect{0, 0, c->width, c->height} : Rect{};
}

int FakeToolkit::CharFromPos(int window, int control, Point point) {
  const Control* c = Ctl(window, control);
  if (!c) return 0;
  // Lines start after each CR; the nearest character of the nearest line.
  std::vector<int> starts{0};
  for (std::size_t i = 0; i < c->text.size(); ++i) {
    if (c->text[i] == u'\r') starts.push_back(static_cast<int>(i) + 1);
  }
  const int line = std::clamp(point.y / kCellHeight, 0, static_cast<int>(starts.size()) - 1);
  const int start = starts[static_cast<std::size_t>(line)];
  const int end = line + 1 < static_cast<int>(starts.size()) ? starts[static_cast<std::size_t>(line) + 1] - 1
                                                            : static_cast<int>(c->text.size());
  const int column = std::max(0, (point.x + kCellWidth / 2) / kCellWidth);
  return std::min(start + column, end);
}

Point FakeToolkit::PosFromChar(int window, int control, int index) {
  const Control* c = Ctl(window, control);
  if (!c) return {};
  int line = 0, column = 0;
  for (int i = 0; i < index && i < static_cast<int>(c->text.size()); ++i) {
    if (c->text[static_cast<std::size_t>(i)] == u'\r') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return {column * kCellWidth, line * kCellHeight};
}

Text FakeToolkit::TextRange(int window, int control, int first, int last) {
  const Control* c = Ctl(window, control);
  const int length = c ? static_cast<int>(c->text.size()) : 0;
  if (!c || first < 0 || first >= std::min(last, length)) return {};
  // The control copies what there is and ends it with a zero.
  const Text range = c->text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(std::min(last, length) - first));
  return range.substr(0, range.find(u'\0'));
}

void FakeToolkit::SetAfterPaint(int window, int control, AfterPaint hook) {
  Control* c = Ctl(window, control);
  if (!c) return;
  if (hook && !c->afterPaint) ++c->afterPaintInstalls;
  c->afterPaint = std::move(hook);
}

void FakeToolkit::AddShortcut(int window, KeyValue key, int command) {
  if (Win(window)) shortcuts_[window].Add(key, command);
}

// --- windows ---

void FakeToolkit::OpenWindow(const WindowSpec& asked) {
  Window w;
  w.asked = asked;
  w.title = WindowTitle(asked.title);
  if (asked.visible) w.title.WindowShown();
  w.normal = {asked.x, asked.y, asked.innerWidth, asked.innerHeight};
  if (asked.centred) {
    // The fake's frames add nothing, so the outer size is the inner size.
    w.normal.x = (kScreenWidth - std::min(kScreenWidth, asked.innerWidth)) / 2;
    w.normal.y = (kScreenHeight - std::min(kScreenHeight, asked.innerHeight)) / 2;
  }
  w.visible = asked.visible;
  windows_[asked.number] = w;
  if (asked.visible) active_ = asked.number;
}

void FakeToolkit::ShowWindow(int window) {
  if (Window* w = Win(window)) {
    w->visible = true;
    w->title.WindowShown();
    if (w->state == WindowState::Minimised) w->state = WindowState::Normal;
    active_ = window;  // shown in normal state means activated
  }
}

void FakeToolkit::HideWindow(int window) {
  if (Window* w = Win(window)) {
    w->visible = false;
    w->title.WindowHidden();
    if (active_ == window) ActivateNextVisible();
  }
}

// As Windows does when the active window goes away: the next visible one
// of the program becomes active.
void FakeToolkit::ActivateNextVisible() {
  active_ = -1;
  for (const auto& [number, w] : windows_) {
    if (!w.closed && w.visible) {
      active_ = number;
      return;
    }
  }
}

void FakeToolkit::ActivateWindow(int window) {
  if (!Win(window) || active_ == window) return;
  active_ = window;
  events_.Raise({kActivateEvent, window, 0, 0});
}

bool FakeToolkit::IsWindowVisible(int window) {
  const Window* w = Win(window);
  return w && w->visible;
}

WindowState FakeToolkit::State(int window) {
  const Window* w = Win(window);
  return w ? w->state : WindowState::Normal;
}

WindowGeometry FakeToolkit::Geometry(int window) {
  const Window* w = Win(window);
  if (!w) return {};
  switch (w->state) {
    case WindowState::Maximised: return {0, 0, kScreenWidth, kScreenHeight};
    case WindowState::Minimised: return {-32000, -32000, 0, 0};  // where Windows parks them
    case WindowState::Normal: break;
  }
  return w->normal;
}

WindowGeometry FakeToolkit::NormalGeometry(int window) {
  const Window* w = Win(window);
  return w ? w->normal : WindowGeometry{};
}

Rect FakeToolkit::OuterRect(const WindowSpec& asked) {
  return {asked.x, asked.y, asked.x + asked.innerWidth, asked.y + kCaptionHeight + asked.innerHeight};
}

Rect FakeToolkit::CaptionRect(const WindowSpec& asked) {
  return {asked.x, asked.y, asked.x + asked.innerWidth, asked.y + kCaptionHeight};
}

TextSize FakeToolkit::MeasureText(int, const Text& text) {
  return {ScaleToDpi(static_cast<int>(text.size()) * characterWidth_, screenDpi_), ScaleToDpi(13, screenDpi_)};
}

void FakeToolkit::SetLabel(int window, int control, int label) {
  if (Control* c = Ctl(window, control); c && Ctl(window, label)) c->label = label;
}

void FakeToolkit::SetAccessibleName(int window, int control, const Text& name) {
  if (Control* c = Ctl(window, control)) c->accessibleName = name;
}

std::vector<int> FakeToolkit::CreationOrder(int window) const {
  std::vector<int> order;
  for (const ControlSpec& made : creationOrder_) {
    if (made.window == window) order.push_back(made.number);
  }
  return order;
}

void FakeToolkit::SetInnerSize(int window, int innerWidth, int innerHeight) {
  Window* w = Win(window);
  if (!w) return;
  w->normal.innerWidth = innerWidth;
  w->normal.innerHeight = innerHeight;
  RaiseSize(window);
}

void FakeToolkit::SetTopmost(int window, bool topmost) {
  if (Window* w = Win(window)) w->topmost = topmost;
}

Text FakeToolkit::Title(int window) {
  const Window* w = Win(window);
  return w ? w->title.Asked() : Text{};
}

void FakeToolkit::SetTitle(int window, const Text& title) {
  if (Window* w = Win(window)) Carry(*w, w->title.Set(title));
}

void FakeToolkit::CloseWindow(int window) {
  Window* w = Win(window);
  if (!w) return;
  w->closed = true;
  w->visible = false;
  w->title.WindowHidden();
  w->titleDue.reset();
  shortcuts_.erase(window);
  std::erase_if(timers_, [window](const Timer& t) { return t.window == window; });
  if (active_ == window) ActivateNextVisible();
}

void FakeToolkit::LoadFont(int font, const Text& face, int points) { fonts_[font] = {face, points}; }

// --- controls ---

void FakeToolkit::CreateControl(const ControlSpec& asked) {
  if (!Win(asked.window)) return;
  EventModel::CreatingControl creating(events_);
  Control c;
  c.asked = asked;
  Hold(c, asked.kind == ControlKind::Editor ? ToEditorBreaks(asked.text) : asked.text);
  c.width = asked.width;
  c.height = asked.height;
  controls_[{asked.window, asked.number}] = c;
  creationOrder_.push_back(asked);
  Changed(asked.window, asked.number);  // dropped: nothing is delivered meanwhile
}

void FakeToolkit::SetControlFont(int window, int control, int font) {
  if (Control* c = Ctl(window, control)) c->font = font;
}

void FakeToolkit::ResizeControl(int window, int control, int width, int height) {
  if (Control* c = Ctl(window, control)) {
    c->width = width;
    c->height = height;
  }
}

void FakeToolkit::FocusControl(int window, int control) {
  if (Ctl(window, control)) Win(window)->focusedControl = control;
}

Text FakeToolkit::ControlText(int window, int control) {
  const Control* c = Ctl(window, control);
  if (!c) return {};
  return c->asked.kind == ControlKind::Editor ? ToCrLf(c->text) : c->text;
}

int FakeToolkit::ControlTextLength(int window, int control) {
  const Control* c = Ctl(window, control);
  return c ? static_cast<int>(c->text.size()) + c->breaks : 0;
}

Text FakeToolkit::AsShown(const Text& text) const {
  if (shownAs_.empty()) return ToEditorBreaks(text);
  Text shown;
  for (const char16_t c : text) {
    const auto as = shownAs_.find(c);
    if (as == shownAs_.end()) {
      shown.push_back(c);
    } else {
      shown += as->second;
    }
  }
  return ToEditorBreaks(shown);
}

void FakeToolkit::SetControlText(int window, int control, const Text& text) {
  Control* c = Ctl(window, control);
  if (!c) return;
  Hold(*c, c->asked.kind == ControlKind::Editor ? AsShown(text) : text);
  c->selectionStart = c->selectionEnd = 0;  // no change event, caret at the start
}

void FakeToolkit::ReloadText(int window, int control, const Text& text) {
  Control* c = Ctl(window, control);
  if (!c) return;
  const int start = c->selectionStart, end = c->selectionEnd;
  Hold(*c, AsShown(text));
  const int length = static_cast<int>(c->text.size());
  c->selectionStart = std::min(start, length);
  c->selectionEnd = std::min(end, length);
}

void FakeToolkit::SetSelection(int window, int control, int start, int end) {
  Control* c = Ctl(window, control);
  if (!c) return;
  const int length = static_cast<int>(c->text.size());
  if (end < 0 || end > length) end = length;
  start = std::clamp(start, 0, length);
  c->selectionStart = start;
  c->selectionEnd = end;
}

void FakeToolkit::MoveCaretToEnd(int window, int control) {
  if (Control* c = Ctl(window, control)) c->selectionStart = c->selectionEnd = static_cast<int>(c->text.size());
}

void FakeToolkit::SetPlainTextMode(int window, int control) {
  if (Control* c = Ctl(window, control)) c->plainText = true;
}

void FakeToolkit::SetEditorBackground(int window, int control, Colour colour) {
  if (Control* c = Ctl(window, control)) c->background = colour;
}

void FakeToolkit::SetEditorTextColour(int window, int control, Colour colour) {
  if (Control* c = Ctl(window, control)) c->textColour = colour;
}

void FakeToolkit::ReplaceSelection(int window, int control, const Text& text) {
  Control* c = Ctl(window, control);
  if (!c) return;
  const int start = std::min(c->selectionStart, c->selectionEnd);
  const int end = std::max(c->selectionStart, c->selectionEnd);
  const bool editor = c->asked.kind == ControlKind::Editor;
  const Text inserted = editor ? ToEditorBreaks(text) : text;
  c->undo.push_back({c->text, c->selectionStart, c->selectionEnd});
  if (editor) {
    c->breaks += static_cast<int>(std::count(inserted.begin(), inserted.end(), u'\r')) -
                 static_cast<int>(std::count(c->text.begin() + start, c->text.begin() + end, u'\r'));
  }
  c->text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), inserted);
  c->selectionStart = c->selectionEnd = start + static_cast<int>(inserted.size());
  Changed(window, control);
}

EditorSelection FakeToolkit::Selection(int window, int control) {
  const Control* c = Ctl(window, control);
  if (!c) return {};
  return {std::min(c->selectionStart, c->selectionEnd), std::max(c->selectionStart, c->selectionEnd)};
}

void FakeToolkit::MergeText(int window, int control, int first, int last, const Text& text,
                            EditorSelection selection) {
  Control* c = Ctl(window, control);
  if (!c || c->asked.kind != ControlKind::Editor) return;
  const int length = static_cast<int>(c->text.size());
  first = std::clamp(first, 0, length);
  last = std::clamp(last, first, length);
  const Text inserted = AsShown(text);
  c->undo.push_back({c->text, c->selectionStart, c->selectionEnd});
  c->breaks += static_cast<int>(std::count(inserted.begin(), inserted.end(), u'\r')) -
               static_cast<int>(std::count(c->text.begin() + first, c->text.begin() + last, u'\r'));
  c->text.replace(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first), inserted);
  SetSelection(window, control, selection.start, selection.end);  // no change event
}

int FakeToolkit::FindText(int window, int control, int start, const Text& text) {
  const Control* c = Ctl(window, control);
  if (!c || text.empty() || start < 0 || start > static_cast<int>(c->text.size())) return -1;
  const Text needle = ToEditorBreaks(text);
  const Text& hay = c->text;
  for (std::size_t at = static_cast<std::size_t>(start); at + needle.size() <= hay.size(); ++at) {
    bool same = true;
    for (std::size_t k = 0; k < needle.size() && same; ++k) same = FakeLowerCase(hay[at + k]) == FakeLowerCase(needle[k]);
    if (same) return static_cast<int>(at);
  }
  return -1;
}

void FakeToolkit::EnableFileDrops(int window, int control) {
  if (Control* c = Ctl(window, control)) c->acceptsDrops = true;
}

void FakeToolkit::StartTimer(int window, int timer, int milliseconds) {
  if (!Win(window)) return;
  std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.timer == timer; });
  timers_.push_back({window, timer, milliseconds, system_.MonotonicMilliseconds() + milliseconds});
}

void FakeToolkit::StopTimer(int window, int timer) {
  std::erase_if(timers_, [&](const Timer& t) { return t.window == window && t.timer == timer; });
}

// --- modal ---

template <typename Answer>
void FakeToolkit::Modal(Answer answer) {
  std::vector<int> disabled, lowered;
  for (auto& [number, w] : windows_) {
    if (w.closed || !w.visible) continue;
    if (w.enabled) {
      w.enabled = false;
      disabled.push_back(number);
    }
    if (w.topmost) {
      w.topmost = false;
      lowered.push_back(number);
    }
  }
  const bool outer = modalOpen_;
  modalOpen_ = true;
  answer(disabled, lowered);
  modalOpen_ = outer;
  for (int number : disabled) windows_[number].enabled = true;
  for (int number : lowered) windows_[number].topmost = true;
}

void FakeToolkit::ShowMessageBox(const Text& caption, const Text& text, BoxIcon icon) {
  Modal([&](const std::vector<int>& disabled, const std::vector<int>& lowered) {
    boxes_.push_back({caption, text, icon, disabled, lowered});
    const Box box = boxes_.back();
    if (boxResponder_) boxResponder_(box);
  });
}

Text FakeToolkit::ShowOpenDialog(const OpenDialogSpec& asked) {
  Text chosen;
  Modal([&](const std::vector<int>&, const std::vector<int>&) {
    dialogs_.push_back(asked);
    if (dialogResponder_) chosen = dialogResponder_(asked);
  });
  return chosen;
}

void FakeToolkit::Release() { released_ = true; }

}  // namespace orvel
