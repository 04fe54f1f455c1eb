#include "ui/main_window.h"

#include <algorithm>

namespace orvel {

namespace {

int Width(const Rect& r) { return r.right - r.left; }
int Height(const Rect& r) { return r.bottom - r.top; }

Rect Overlap(const Rect& a, const Rect& b) {
  const Rect o{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  return Width(o) > 0 && Height(o) > 0 ? o : Rect{};
}

// The square of the gap between two rectangles; 0 where they touch.
long long GapSquared(const Rect& a, const Rect& b) {
  const long long dx = std::max({0LL, static_cast<long long>(b.left) - a.right, static_cast<long long>(a.left) - b.right});
  const long long dy = std::max({0LL, static_cast<long long>(b.top) - a.bottom, static_cast<long long>(a.top) - b.bottom});
  return dx * dx + dy * dy;
}

// `start` moved as little as it takes for `length` to lie within low..high.
int Within(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

}  // namespace

WindowSpec KeepOnAScreen(WindowSpec asked, const ScreenPlace& place, const std::vector<Rect>& workAreas) {
  if (workAreas.empty()) return asked;
  // The screen it opens on: the one that holds most of it, else the one
  // nearest its caption (the first of equals).
  const Rect* nearest = &workAreas.front();
  long long most = 0;
  for (const Rect& area : workAreas) {
    const Rect shown = Overlap(place.outer, area);
    const long long size = static_cast<long long>(Width(shown)) * Height(shown);
    if (size > most) {
      most = size;
      nearest = &area;
    }
  }
  if (most == 0) {
    for (const Rect& area : workAreas) {
      if (GapSquared(place.caption, area) < GapSquared(place.caption, *nearest)) nearest = &area;
    }
  }
  const Rect& area = *nearest;
  // Shrunk by what does not fit; the frame stays as it is.
  const int excessWidth = std::max(0, Width(place.outer) - Width(area));
  const int excessHeight = std::max(0, Height(place.outer) - Height(area));
  asked.innerWidth = std::max(1, asked.innerWidth - excessWidth);
  asked.innerHeight = std::max(1, asked.innerHeight - excessHeight);
  const int outerWidth = Width(place.outer) - excessWidth;
  const int outerHeight = Height(place.outer) - excessHeight;
  asked.x += Within(place.outer.left, outerWidth, area.left, area.right) - place.outer.left;
  asked.y += Within(place.outer.top, outerHeight, area.top, area.bottom) - place.outer.top;
  return asked;
}

std::int32_t UsableInnerSize(std::int32_t value, std::int32_t fallback, std::int32_t smallest) {
  // Larger than any window system makes a window.
  constexpr std::int32_t kLargest = 32767;
  if (value <= 0 || value > kLargest) return fallback;
  return std::max(value, smallest);
}

void BuildMainWindow(ProgramState& state, int x, int y, int innerWidth, int innerHeight) {
  Toolkit& toolkit = state.toolkit;
  WindowSpec window;
  window.number = kMainWindow;
  window.x = x;
  window.y = y;
  window.innerWidth = innerWidth;
  window.innerHeight = innerHeight;
  window.title = u"-";
  window.style = WindowStyle::Overlapped;
  window.visible = true;
  window.programIcon = true;
  // A remembered place may be on a screen that is gone. Where the window
  // system places windows itself, there is nothing to correct.
  if (toolkit.WindowPlacesKnown()) {
    window = KeepOnAScreen(window, {toolkit.OuterRect(window), toolkit.CaptionRect(window)}, toolkit.WorkAreas());
  }
  toolkit.OpenWindow(window);
  // Where the system has no face of this name it substitutes its own.
  toolkit.LoadFont(kNoteFont, u"FixedSys", 14);
  const WindowGeometry inner = toolkit.Geometry(kMainWindow);
  toolkit.CreateControl({kMainWindow, kEditor, ControlKind::Editor, 0, 0, inner.innerWidth, inner.innerHeight, {}});
  toolkit.SetControlFont(kMainWindow, kEditor, kNoteFont);
  // Plain-text mode can only be set while the editor is empty.
  toolkit.SetControlText(kMainWindow, kEditor, u"");
  toolkit.SetPlainTextMode(kMainWindow, kEditor);
  // Twice: away from the stored theme and back, which sets every colour.
  ToggleTheme(state);
  ToggleTheme(state);
}

void ToggleTheme(ProgramState& state) {
  const Theme& next = state.themeName == kBrightTheme.name ? kDarkTheme : kBrightTheme;
  state.toolkit.SetEditorBackground(kMainWindow, kEditor, next.background);
  state.toolkit.SetEditorTextColour(kMainWindow, kEditor, next.text);
  state.digitColour = next.digits;
  state.themeName = next.name;
}

void FitEditor(ProgramState& state) {
  const WindowGeometry geometry = state.toolkit.Geometry(kMainWindow);
  state.toolkit.ResizeControl(kMainWindow, kEditor, geometry.innerWidth, geometry.innerHeight);
}

void SettleLayout(ProgramState& state) {
  Toolkit& toolkit = state.toolkit;
  toolkit.FocusControl(kMainWindow, kEditor);
  const WindowGeometry before = toolkit.Geometry(kMainWindow);
  toolkit.SetInnerSize(kMainWindow, before.innerWidth - 1, before.innerHeight - 1);
  const WindowGeometry nudged = toolkit.Geometry(kMainWindow);
  toolkit.SetInnerSize(kMainWindow, nudged.innerWidth + 1, nudged.innerHeight + 1);
}

void EnableNoteDrop(ProgramState& state) { state.toolkit.EnableFileDrops(kMainWindow, kEditor); }

}  // namespace orvel
