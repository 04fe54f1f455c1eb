// The toolkit on Win32. Windows and controls are known by the numbers the
// program gives them; a control's id is its number. Native notifications
// become events while the window procedure handles them.
// Here: windows (opening, showing, places and states, the work areas, the
// title through WindowTitle), fonts and their copies for screens of other
// resolutions, timers, tones, the pump and the window procedure.
// Beside it: controls.cpp (controls, the editor, drops, paste),
// accelerators.cpp (shortcut tables), after_paint.cpp (the after-paint
// hook), modal_boxes.cpp (message boxes, the open dialog), rich_edit.cpp
// (one function per rich-edit message); toolkit_win32_internal.h declares
// the class.
// Quirks handled here: a window is placed by its outer corner, its
// workspace coordinates shifted by a taskbar on the left or top
// (NormalGeometry); under Wine the window manager's close comes posted
// before keys typed earlier (WM_CLOSE handles them first); a window whose
// editor covers it never paints itself (a timer's message counts as its
// paint); a moved window may change resolution (WM_DPICHANGED).
#include "platform/win32/toolkit_win32.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "platform/win32/rich_edit.h"
#include "platform/win32/toolkit_win32_internal.h"
#include "platform/win32/wide.h"

namespace orvel {

namespace win32 {

namespace {
// The window timer that gives a window the title the program set; far
// above the program's own timer numbers.
constexpr UINT_PTR kTitleTimer = 0x7FFF0001;
}  // namespace

Win32Toolkit::Win32Toolkit() : instance_(GetModuleHandleW(nullptr)) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &Win32Toolkit::WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // No class brush: each window paints its own background (WM_ERASEBKGND).
  windowClass.lpszClassName = kWindowClass;
  classAtom_ = RegisterClassExW(&windowClass);
  // The resolution of the screen at log-on: the primary screen's.
  HDC screen = GetDC(nullptr);
  systemDpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (systemDpi_ <= 0) systemDpi_ = kLayoutDpi;
  events_.SetNativePump([this] { PumpOneMessage(); });
}

void Win32Toolkit::OpenWindow(const WindowSpec& wanted) {
  CloseWindow(wanted.number);  // a number names one window
  auto record = std::make_unique<WindowRecord>();
  record->toolkit = this;
  record->number = wanted.number;
  record->style = StyleBits(wanted.style);
  record->exStyle = 0;
  record->buttonFace = wanted.buttonFace;
  record->title = WindowTitle(wanted.title);
  const SIZE outer = OuterSize(record->style, record->exStyle, wanted.innerWidth, wanted.innerHeight);
  int x = wanted.x;
  int y = wanted.y;
  if (wanted.centred) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    x = (screenWidth - std::min<int>(screenWidth, outer.cx)) / 2;
    y = (screenHeight - std::min<int>(screenHeight, outer.cy)) / 2;
  }
  WindowRecord* raw = record.get();
  windows_[wanted.number] = std::move(record);
  // Creating and showing the window sends WM_SIZE and WM_ACTIVATE; none of
  // that becomes an event: the program lays out a new window itself.
  EventModel::CreatingControl creating(events_);
  const std::wstring title = Wide(wanted.title);
  HWND hwnd = CreateWindowExW(raw->exStyle, kWindowClass, title.c_str(), raw->style, x, y, outer.cx,
                              outer.cy, nullptr, nullptr, instance_, raw);
  if (!hwnd) {
    windows_.erase(wanted.number);
    return;
  }
  raw->accelerators = CreateAccelerators(raw->shortcuts);  // Tab and Shift+Tab from the start
  raw->dpi = WindowDpi(hwnd, systemDpi_);
  if (wanted.programIcon) {
    const auto icon = [&](int sizeMetric) {
      const int size = GetSystemMetrics(sizeMetric);
      return reinterpret_cast<LPARAM>(LoadImageW(instance_, MAKEINTRESOURCEW(kProgramIconResource),
                                                 IMAGE_ICON, size, size, LR_SHARED));
    };
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, icon(SM_CXICON));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, icon(SM_CXSMICON));
  }
  if (wanted.visible) ::ShowWindow(hwnd, SW_SHOWNORMAL);  // shows and activates
}

void Win32Toolkit::ShowWindow(int window) {
  if (HWND hwnd = WindowHandle(window)) ::ShowWindow(hwnd, SW_SHOWNORMAL);
}

void Win32Toolkit::HideWindow(int window) {
  if (HWND hwnd = WindowHandle(window)) ::ShowWindow(hwnd, SW_HIDE);
}

void Win32Toolkit::ActivateWindow(int window) {
  if (HWND hwnd = WindowHandle(window)) {
    SetForegroundWindow(hwnd);
    SetActiveWindow(hwnd);
  }
}

bool Win32Toolkit::IsWindowVisible(int window) {
  HWND hwnd = WindowHandle(window);
  return hwnd && ::IsWindowVisible(hwnd);
}

WindowState Win32Toolkit::State(int window) {
  HWND hwnd = WindowHandle(window);
  if (!hwnd) return WindowState::Normal;
  if (IsIconic(hwnd)) return WindowState::Minimised;
  if (IsZoomed(hwnd)) return WindowState::Maximised;
  return WindowState::Normal;
}

WindowGeometry Win32Toolkit::Geometry(int window) {
  HWND hwnd = WindowHandle(window);
  if (!hwnd) return {};
  RECT frame{};
  RECT client{};
  GetWindowRect(hwnd, &frame);
  GetClientRect(hwnd, &client);
  return {frame.left, frame.top, client.right - client.left, client.bottom - client.top};
}

WindowGeometry Win32Toolkit::NormalGeometry(int window) {
  const WindowRecord* record = FindWindowRecord(window);
  if (!record) return {};
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(record->hwnd, &placement)) return {};
  // The normal position is in workspace coordinates: relative to the work
  // area of the window's monitor (the taskbar left or top shifts it).
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(record->hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& normal = placement.rcNormalPosition;
  const SIZE frame = OuterSize(record->style, record->exStyle, 0, 0);
  return {normal.left + monitor.rcWork.left - monitor.rcMonitor.left,
          normal.top + monitor.rcWork.top - monitor.rcMonitor.top,
          (normal.right - normal.left) - frame.cx, (normal.bottom - normal.top) - frame.cy};
}

std::vector<Rect> Win32Toolkit::WorkAreas() {
  std::vector<Rect> areas;
  const auto collect = [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
    auto& found = *reinterpret_cast<std::vector<Rect>*>(data);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    const Rect area{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    if (info.dwFlags & MONITORINFOF_PRIMARY) {
      found.insert(found.begin(), area);
    } else {
      found.push_back(area);
    }
    return TRUE;
  };
  EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

// A window is placed by its outer corner: the frame and caption lie below
// and right of (x, y).
Rect Win32Toolkit::OuterRect(const WindowSpec& asked) {
  const SIZE outer = OuterSize(StyleBits(asked.style), 0, asked.innerWidth, asked.innerHeight);
  return {asked.x, asked.y, asked.x + outer.cx, asked.y + outer.cy};
}

// The caption with the frame's top edge: all that lies above the client area.
Rect Win32Toolkit::CaptionRect(const WindowSpec& asked) {
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, StyleBits(asked.style), FALSE, 0);
  const Rect outer = OuterRect(asked);
  return {outer.left, outer.top, outer.right, outer.top - frame.top};
}

DWORD Win32Toolkit::StyleBits(WindowStyle style) {
  return style == WindowStyle::Overlapped ? WS_OVERLAPPEDWINDOW : (WS_CAPTION | WS_SYSMENU);
}

void Win32Toolkit::SetInnerSize(int window, int innerWidth, int innerHeight) {
  const WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  const SIZE outer = OuterSize(record->style, record->exStyle, innerWidth, innerHeight);
  // WM_SIZE arrives inside this call, so the size event is raised before
  // it returns. When the size stays as it is the system sends none; the
  // event is raised all the same.
  const int sizeEventsBefore = sizeEvents_;
  SetWindowPos(record->hwnd, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (sizeEvents_ == sizeEventsBefore) Raise(kSizeEvent, window, 0, 0);
}

void Win32Toolkit::SetTopmost(int window, bool topmost) {
  if (HWND hwnd = WindowHandle(window)) {
    SetWindowPos(hwnd, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

Text Win32Toolkit::Title(int window) {
  const WindowRecord* record = FindWindowRecord(window);
  return record ? record->title.Asked() : Text();
}

// A new caption is drawn by the window manager (under Wine, a round trip
// to the Wine server and an X property that the window manager answers by
// drawing the frame), which holds up the paint of a typed character. The
// window gets its title from a timer instead: WM_TIMER comes only once no
// paint is pending, so the paint that shows the character goes first.
void Win32Toolkit::SetTitle(int window, const Text& title) {
  if (WindowRecord* record = FindWindowRecord(window)) Carry(*record, record->title.Set(title));
}

void Win32Toolkit::Carry(WindowRecord& record, const TitleSteps& steps) {
  if (steps.stopTimer) KillTimer(record.hwnd, kTitleTimer);
  if (steps.show) SetWindowTextW(record.hwnd, Wide(*steps.show).c_str());
  if (steps.startTimer) SetTimer(record.hwnd, kTitleTimer, kTitleFrame, nullptr);
}

void Win32Toolkit::CloseWindow(int window) {
  // WM_NCDESTROY drops the record.
  if (HWND hwnd = WindowHandle(window)) DestroyWindow(hwnd);
}

namespace {
HFONT MakeFont(const std::wstring& face, int points, int dpi) {
  return CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     face.c_str());
}
}  // namespace

void Win32Toolkit::LoadFont(int font, const Text& face, int points) {
  if (font == kGuiFont) return;  // the stock font is not ours to replace
  const std::wstring name = Wide(face);
  HFONT handle = MakeFont(name, points, systemDpi_);
  if (!handle) return;
  // A control may still draw with the font this number named before, so
  // that one (and its copies for other screens) is kept until the end.
  if (auto old = fonts_.find(font); old != fonts_.end()) retiredFonts_.push_back(old->second);
  for (auto scaled = scaledFonts_.begin(); scaled != scaledFonts_.end();) {
    if (scaled->first.first != font) {
      ++scaled;
      continue;
    }
    retiredFonts_.push_back(scaled->second);
    scaled = scaledFonts_.erase(scaled);
  }
  fonts_[font] = handle;
  fontSizes_[font] = {name, points};
}

// As a static text draws the line (DrawTextW), on the primary screen.
TextSize Win32Toolkit::MeasureText(int font, const Text& text) {
  HFONT handle = FontHandle(font);
  HDC screen = GetDC(nullptr);
  if (!screen) return {};
  HGDIOBJ before = handle ? SelectObject(screen, handle) : nullptr;
  const std::wstring wide = Wide(text);
  RECT bounds{0, 0, 0, 0};
  DrawTextW(screen, wide.c_str(), static_cast<int>(wide.size()), &bounds,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
  if (before) SelectObject(screen, before);
  ReleaseDC(nullptr, screen);
  return {bounds.right - bounds.left, bounds.bottom - bounds.top};
}

HFONT Win32Toolkit::FontHandle(int font, int dpi) {
  if (dpi == systemDpi_) return FontHandle(font);
  if (auto found = scaledFonts_.find({font, dpi}); found != scaledFonts_.end()) return found->second;
  HFONT handle = nullptr;
  if (font == kGuiFont) {
    LOGFONTW shape{};
    if (!GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof shape, &shape)) return nullptr;
    shape.lfHeight = MulDiv(shape.lfHeight, dpi, systemDpi_);
    shape.lfWidth = 0;
    handle = CreateFontIndirectW(&shape);
  } else if (auto size = fontSizes_.find(font); size != fontSizes_.end()) {
    handle = MakeFont(size->second.face, size->second.points, dpi);
  }
  if (handle) scaledFonts_[{font, dpi}] = handle;
  return handle;
}

// The window's own resolution where the system tells it (Windows 10 1607
// and later), else the one the program started with.
int Win32Toolkit::WindowDpi(HWND hwnd, int fallback) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  const int dpi = getDpiForWindow ? static_cast<int>(getDpiForWindow(hwnd)) : 0;
  return dpi > 0 ? dpi : fallback;
}

void Win32Toolkit::RescaleWindow(WindowRecord& record, int dpi) {
  if (dpi <= 0 || dpi == record.dpi) return;
  for (const auto& [number, control] : record.controls) {
    RECT place{};
    GetWindowRect(control->hwnd, &place);
    MapWindowPoints(nullptr, record.hwnd, reinterpret_cast<POINT*>(&place), 2);
    const auto scaled = [&](LONG length) { return MulDiv(length, dpi, record.dpi); };
    SetWindowPos(control->hwnd, nullptr, scaled(place.left), scaled(place.top), scaled(place.right - place.left),
                 scaled(place.bottom - place.top), SWP_NOZORDER | SWP_NOACTIVATE);
    if (control->font == 0) continue;
    if (HFONT handle = FontHandle(control->font, dpi)) {
      SendMessageW(control->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
    }
  }
  record.dpi = dpi;
}

void Win32Toolkit::Beep(int frequency, int milliseconds) {
  ::Beep(static_cast<DWORD>(std::max(frequency, 0)), static_cast<DWORD>(std::max(milliseconds, 0)));
}

void Win32Toolkit::StartTimer(int window, int timer, int milliseconds) {
  if (HWND hwnd = WindowHandle(window)) {
    SetTimer(hwnd, static_cast<UINT_PTR>(timer), static_cast<UINT>(std::max(milliseconds, 0)), nullptr);
  }
}

void Win32Toolkit::StopTimer(int window, int timer) {
  if (HWND hwnd = WindowHandle(window)) KillTimer(hwnd, static_cast<UINT_PTR>(timer));
}

void Win32Toolkit::Release() {
  std::vector<HWND> open;
  for (const auto& [number, record] : windows_) open.push_back(record->hwnd);
  for (HWND hwnd : open) DestroyWindow(hwnd);
  windows_.clear();
  for (const auto& [number, font] : fonts_) DeleteObject(font);
  fonts_.clear();
  for (const auto& [key, font] : scaledFonts_) DeleteObject(font);
  scaledFonts_.clear();
  fontSizes_.clear();
  for (HFONT font : retiredFonts_) DeleteObject(font);
  retiredFonts_.clear();
  dropped_.clear();
  if (classAtom_) {
    UnregisterClassW(kWindowClass, instance_);
    classAtom_ = 0;
  }
  if (richEditLibrary_) {
    FreeLibrary(richEditLibrary_);
    richEditLibrary_ = nullptr;
  }
}

// One native message. A key press that is a shortcut goes no further: the
// focused control never sees it, and TranslateMessage makes no character
// of it. A box or dialog runs its own loop, which consults no table.
void Win32Toolkit::PumpOneMessage() {
  MSG message;
  if (GetMessageW(&message, nullptr, 0, 0) <= 0) return;
  HandleQueued(message);
}

void Win32Toolkit::HandleQueued(MSG& message) {
  if (TranslateShortcut(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

// Key presses and releases, and the characters TranslateMessage posts for
// them (all of them between WM_KEYFIRST and WM_KEYLAST), in the order they
// came; whatever else waits stays in the queue. Bounded, for a key held
// down keeps repeating.
void Win32Toolkit::HandlePendingKeys() {
  MSG message;
  for (int handled = 0; handled < 100000 && PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE);
       ++handled) {
    HandleQueued(message);
  }
}

HFONT Win32Toolkit::FontHandle(int font) {
  if (font == kGuiFont) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  auto found = fonts_.find(font);
  return found == fonts_.end() ? nullptr : found->second;
}

SIZE Win32Toolkit::OuterSize(DWORD style, DWORD exStyle, int innerWidth, int innerHeight) {
  RECT rect{0, 0, innerWidth, innerHeight};
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

Text Win32Toolkit::WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return {};
  std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, buffer.data(), length + 1);
  return FromWide(buffer.data(), static_cast<std::size_t>(std::clamp(got, 0, length)));
}

WindowRecord* Win32Toolkit::FindWindowRecord(int window) {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : found->second.get();
}

HWND Win32Toolkit::WindowHandle(int window) {
  const WindowRecord* record = FindWindowRecord(window);
  return record ? record->hwnd : nullptr;
}

ControlRecord* Win32Toolkit::FindControl(int window, int control) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return nullptr;
  auto found = record->controls.find(control);
  return found == record->controls.end() ? nullptr : found->second.get();
}

HWND Win32Toolkit::ControlHandle(int window, int control) {
  const ControlRecord* record = FindControl(window, control);
  return record ? record->hwnd : nullptr;
}

HWND Win32Toolkit::EditorHandle(int window, int control) {
  const ControlRecord* record = FindControl(window, control);
  return record && record->kind == ControlKind::Editor ? record->hwnd : nullptr;
}

// The records of a native window of ours, or null.
WindowRecord* Win32Toolkit::OurWindow(HWND hwnd) {
  if (!hwnd) return nullptr;
  for (const auto& [number, record] : windows_) {
    if (record->hwnd == hwnd) return record.get();
  }
  return nullptr;
}

ControlRecord* Win32Toolkit::OurControl(HWND hwnd) {
  WindowRecord* window = OurWindow(GetParent(hwnd));
  if (!window) return nullptr;
  auto found = window->controls.find(GetDlgCtrlID(hwnd));
  return found != window->controls.end() && found->second->hwnd == hwnd ? found->second.get() : nullptr;
}

LRESULT Win32Toolkit::HandleMessage(WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = record.hwnd;
  switch (message) {
    case WM_COMMAND:
      // From an accelerator: 1 in the high word, no sender.
      if (lParam == 0 && HIWORD(wParam) == 1) {
        RunShortcut(record, LOWORD(wParam));
        return 0;
      }
      if (lParam != 0) {
        const HWND sender = reinterpret_cast<HWND>(lParam);
        const int code = HIWORD(wParam);
        const int number = GetDlgCtrlID(sender);
        if (record.controls.count(number) == 0) break;
        if (code == EN_CHANGE && sender == quietEditor_) return 0;
        Raise(kControlEvent, record.number, number, code);
        return 0;
      }
      break;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) {
        ++sizeEvents_;
        Raise(kSizeEvent, record.number, 0, 0);
      }
      return 0;
    case WM_DPICHANGED: {
      // Moved to a screen of another resolution: the controls and their
      // fonts are scaled first, then the window takes the place and size
      // the system suggests, which raises the size event.
      RescaleWindow(record, HIWORD(wParam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      // Keys typed before the request may still wait in the queue: the
      // window manager's close comes posted under Wine (as WM_SYSCOMMAND),
      // and the queue hands out posted messages before input. They reach
      // the editor first, so that what the program saves at the close
      // holds them. A close request is the program's to answer; the window
      // stays.
      HandlePendingKeys();
      Raise(kCloseEvent, record.number, record.number, 0);
      return 0;
    case WM_SHOWWINDOW:
      if (wParam) {
        record.title.WindowShown();
      } else {
        record.title.WindowHidden();
      }
      break;
    case WM_PAINT:
      record.title.WindowPainted();
      break;  // painted as usual
    case WM_TIMER:
      // A timer's message comes only once no paint is pending: a window on
      // the screen that hears one has been painted, even one that never
      // paints itself because its editor covers every pixel of it.
      record.title.WindowPainted();
      if (wParam == kTitleTimer) {
        Carry(record, record.title.TimerFired());
        return 0;
      }
      Raise(kTimerEvent, record.number, static_cast<int>(wParam), 0);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) Raise(kActivateEvent, record.number, 0, 0);
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd, focus)) record.focus = focus;
      } else if (!HIWORD(wParam) && record.focus && IsWindow(record.focus) && IsChild(hwnd, record.focus)) {
        SetFocus(record.focus);
        return 0;
      }
      break;
    case WM_QUERYENDSESSION:
      sessionEnd_.Run();
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) sessionEnd_.Run();
      return 0;
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(BackgroundColour(record)));
      return 1;
    }
    case WM_CTLCOLORSTATIC: {
      // Static text takes the window's background, not always button face.
      const int colour = BackgroundColour(record);
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(colour));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(colour));
    }
    case WM_NCDESTROY: {
      const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      if (record.accelerators) DestroyAcceleratorTable(record.accelerators);
      record.accelerators = nullptr;
      auto found = windows_.find(record.number);
      if (found != windows_.end() && found->second.get() == &record) windows_.erase(found);
      return result;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

int Win32Toolkit::BackgroundColour(const WindowRecord& record) {
  return record.buttonFace ? COLOR_BTNFACE : COLOR_WINDOW;
}

LRESULT CALLBACK Win32Toolkit::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* record = static_cast<WindowRecord*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    record->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
  }
  auto* record = reinterpret_cast<WindowRecord*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!record) return DefWindowProcW(hwnd, message, wParam, lParam);
  return record->toolkit->HandleMessage(*record, message, wParam, lParam);
}

}  // namespace win32

std::unique_ptr<Toolkit> MakeWin32Toolkit() { return std::make_unique<win32::Win32Toolkit>(); }

}  // namespace orvel
