// The toolkit on Win32. Windows and controls are known by the numbers the
// program gives them; a control's id is its number. Native notifications
// become events while the window procedure handles them. Each window's
// shortcut table is an accelerator table, offered every key press in the
// pump; an after-paint hook sits in a replacement procedure of its control.
// Here: windows, fonts, controls, the editor, drops, the pump and the window
// procedure. Shortcuts, the after-paint hook and the modal boxes have files
// of their own beside this one; toolkit_win32_internal.h declares the class.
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

// While it lives, EN_CHANGE from the editor raises no event.
class Win32Toolkit::QuietEditor {
 public:
  QuietEditor(Win32Toolkit& toolkit, HWND editor) : toolkit_(toolkit), outer_(toolkit.quietEditor_) {
    toolkit_.quietEditor_ = editor;
  }
  ~QuietEditor() { toolkit_.quietEditor_ = outer_; }
  QuietEditor(const QuietEditor&) = delete;
  QuietEditor& operator=(const QuietEditor&) = delete;

 private:
  Win32Toolkit& toolkit_;
  HWND outer_;
};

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
  record->title = record->shownTitle = wanted.title;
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
  return record ? record->title : Text();
}

// A new caption is drawn by the window manager (under Wine, a round trip
// to the Wine server and an X property that the window manager answers by
// drawing the frame), which holds up the paint of a typed character. The
// window gets its title from a timer instead: WM_TIMER comes only once no
// paint is pending, so the paint that shows the character goes first.
void Win32Toolkit::SetTitle(int window, const Text& title) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  record->title = title;
  if (!record->painted || !::IsWindowVisible(record->hwnd)) {
    ShowTitle(*record);  // not on the screen yet: nothing to hold up
  } else if (title == record->shownTitle) {
    KillTimer(record->hwnd, kTitleTimer);
    record->titlePending = false;
  } else if (!record->titlePending) {
    // Once running, the timer is left alone (setting it again would start
    // it over): keys in quick succession cannot hold the title back.
    SetTimer(record->hwnd, kTitleTimer, kTitleFrame, nullptr);
    record->titlePending = true;
  }
}

void Win32Toolkit::ShowTitle(WindowRecord& record) {
  KillTimer(record.hwnd, kTitleTimer);
  record.titlePending = false;
  if (record.title == record.shownTitle) return;
  record.shownTitle = record.title;
  SetWindowTextW(record.hwnd, Wide(record.title).c_str());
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

void Win32Toolkit::CreateControl(const ControlSpec& wanted) {
  WindowRecord* window = FindWindowRecord(wanted.window);
  if (!window) return;
  EventModel::CreatingControl creating(events_);
  if (auto old = window->controls.find(wanted.number); old != window->controls.end()) {
    DestroyWindow(old->second->hwnd);  // while its record still serves its procedure
    window->controls.erase(old);
  }
  const wchar_t* className = L"STATIC";
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD exStyle = 0;
  switch (wanted.kind) {
    case ControlKind::Editor:
      if (!richEditLibrary_) richEditLibrary_ = LoadLibraryW(L"riched20.dll");
      className = RICHEDIT_CLASSW;  // "RichEdit20W"
      style |= WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL |
               ES_WANTRETURN | WS_TABSTOP;
      break;
    case ControlKind::StaticText:
      className = L"STATIC";
      style |= SS_LEFT | SS_NOPREFIX;
      break;
    case ControlKind::Input:
      className = L"EDIT";
      style |= ES_AUTOHSCROLL | WS_TABSTOP;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::Button:
      className = L"BUTTON";
      style |= BS_PUSHBUTTON | WS_TABSTOP;
      break;
  }
  HWND hwnd = CreateWindowExW(exStyle, className, nullptr, style, wanted.x, wanted.y, wanted.width, wanted.height,
                              window->hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(wanted.number)),
                              instance_, nullptr);
  if (!hwnd) return;
  auto control = std::make_unique<ControlRecord>();
  control->window = window;
  control->number = wanted.number;
  control->kind = wanted.kind;
  control->hwnd = hwnd;
  window->controls[wanted.number] = std::move(control);
  if (wanted.kind == ControlKind::Editor) {
    rich::AllowLongestText(hwnd);
    rich::TurnOffWordWrap(hwnd);
    rich::SetEventMask(hwnd, ENM_CHANGE);
    ControlRecord* record = window->controls[wanted.number].get();
    AttachRecord(hwnd, record);
    record->nativeProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Toolkit::EditorProc)));
  }
  SetWindowTextW(hwnd, Wide(wanted.text).c_str());
}

// Windows' accessibility names an edit control without a name of its own
// after the static text just before it in z-order, which is the order of
// creation: the control goes right after its label. Tab order among the
// tab stops stays, as a static text is none.
void Win32Toolkit::SetLabel(int window, int control, int label) {
  HWND named = ControlHandle(window, control);
  HWND naming = ControlHandle(window, label);
  if (!named || !naming) return;
  SetWindowPos(named, naming, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The rich-edit control's window text is the note itself; a name of its own
// would need an annotation of the accessibility server, which is left out.
void Win32Toolkit::SetAccessibleName(int, int, const Text&) {}

void Win32Toolkit::SetControlFont(int window, int control, int font) {
  ControlRecord* record = FindControl(window, control);
  if (!record) return;
  record->font = font;
  if (HFONT handle = FontHandle(font, record->window->dpi)) {
    SendMessageW(record->hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(handle), TRUE);
  }
}

void Win32Toolkit::ResizeControl(int window, int control, int width, int height) {
  if (HWND hwnd = ControlHandle(window, control)) {
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Win32Toolkit::FocusControl(int window, int control) {
  const ControlRecord* record = FindControl(window, control);
  if (!record) return;
  // SetFocus would activate the control's window; a window in the
  // background (or hidden) keeps the control for when it is activated.
  record->window->focus = record->hwnd;
  if (GetActiveWindow() == record->window->hwnd) SetFocus(record->hwnd);
}

Text Win32Toolkit::ControlText(int window, int control) {
  const ControlRecord* record = FindControl(window, control);
  if (!record) return {};
  // The rich edit keeps a line break as a lone CR (positions count it
  // once) and gives it as CR LF through WM_GETTEXT.
  return WindowText(record->hwnd);
}

int Win32Toolkit::ControlTextLength(int window, int control) {
  const ControlRecord* record = FindControl(window, control);
  if (!record) return 0;
  // The rich edit counts its characters and paragraphs; reading the text
  // would copy all of it.
  if (record->kind == ControlKind::Editor) return rich::LengthWithCrLf(record->hwnd);
  return GetWindowTextLengthW(record->hwnd);
}

void Win32Toolkit::SetControlText(int window, int control, const Text& text) {
  const ControlRecord* record = FindControl(window, control);
  if (!record) return;
  if (record->kind != ControlKind::Editor) {
    SetWindowTextW(record->hwnd, Wide(text).c_str());
    return;
  }
  // WM_SETTEXT makes the rich edit send EN_CHANGE; replacing the whole
  // text is not a change of the note, so no event comes out of it.
  QuietEditor quiet(*this, record->hwnd);
  SetWindowTextW(record->hwnd, Wide(text).c_str());
}

void Win32Toolkit::ReloadText(int window, int control, const Text& text) {
  const ControlRecord* record = FindControl(window, control);
  if (!record || record->kind != ControlKind::Editor) return;
  const auto [start, end] = rich::Selection(record->hwnd);
  const POINT scrolled = rich::ScrollPosition(record->hwnd);
  SetControlText(window, control, text);
  // Past the end of the new text, the selection ends at the end.
  const int length = rich::Length(record->hwnd);
  rich::SetSelection(record->hwnd, std::min(start, length), std::min(end, length));
  rich::SetScrollPosition(record->hwnd, scrolled);
}

void Win32Toolkit::SetSelection(int window, int control, int start, int end) {
  const ControlRecord* record = FindControl(window, control);
  if (!record) return;
  if (record->kind != ControlKind::Editor) {
    SendMessageW(record->hwnd, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
    return;
  }
  if (start == -1 && end == -1) {
    // The edit control takes a start of -1 as "drop the selection, keep
    // the caret"; rich-edit versions differ. The end is asked for by its
    // position instead.
    start = end = rich::Length(record->hwnd);
  }
  rich::SetSelection(record->hwnd, start, end);
}

void Win32Toolkit::SetPlainTextMode(int window, int control) {
  HWND editor = EditorHandle(window, control);
  if (!editor) return;
  if (rich::SetPlainText(editor)) return;
  // Refused because the control holds text: empty it for the change.
  const std::wstring text = Wide(WindowText(editor));
  QuietEditor quiet(*this, editor);
  SetWindowTextW(editor, L"");
  rich::SetPlainText(editor);
  SetWindowTextW(editor, text.c_str());
}

void Win32Toolkit::SetEditorBackground(int window, int control, Colour colour) {
  if (HWND editor = EditorHandle(window, control)) rich::SetBackground(editor, colour);
}

void Win32Toolkit::SetEditorTextColour(int window, int control, Colour colour) {
  HWND editor = EditorHandle(window, control);
  if (!editor) return;
  // A colour is no change of the note, whatever the control reports.
  QuietEditor quiet(*this, editor);
  rich::SetTextColour(editor, SCF_ALL, colour);
  rich::SetTextColour(editor, SCF_DEFAULT, colour);
}

void Win32Toolkit::ReplaceSelection(int window, int control, const Text& text) {
  const ControlRecord* record = FindControl(window, control);
  if (!record || record->kind == ControlKind::StaticText || record->kind == ControlKind::Button) return;
  rich::ReplaceSelection(record->hwnd, Wide(text));  // the same message for an input field
}

int Win32Toolkit::FindText(int window, int control, int start, const Text& text) {
  HWND editor = EditorHandle(window, control);
  if (!editor) return -1;
  return rich::FindForward(editor, start, Wide(text));
}

void Win32Toolkit::EnableFileDrops(int window, int control) {
  HWND editor = EditorHandle(window, control);
  if (!editor) return;
  // The rich edit registers an OLE drop target of its own (when OLE is
  // initialised in the thread), which takes text, not file lists, and
  // which a drag prefers to WM_DROPFILES. Without it, a drop of files
  // comes as WM_DROPFILES, which the editor procedure turns into a
  // DropEvent before the control sees it, so the control's EN_DROPFILES is
  // not needed.
  RevokeDragDrop(editor);
  DragAcceptFiles(editor, TRUE);
}

Rect Win32Toolkit::FormattingRect(int window, int control) {
  HWND editor = EditorHandle(window, control);
  if (!editor) return {};
  const RECT area = rich::FormattingRect(editor);
  return {area.left, area.top, area.right, area.bottom};
}

int Win32Toolkit::CharFromPos(int window, int control, Point point) {
  HWND editor = EditorHandle(window, control);
  return editor ? rich::CharFromPos(editor, {point.x, point.y}) : 0;
}

Point Win32Toolkit::PosFromChar(int window, int control, int index) {
  HWND editor = EditorHandle(window, control);
  if (!editor) return {};
  const POINTL point = rich::PosFromChar(editor, index);
  return {static_cast<int>(point.x), static_cast<int>(point.y)};
}

Text Win32Toolkit::TextRange(int window, int control, int first, int last) {
  HWND editor = EditorHandle(window, control);
  if (!editor) return {};
  const std::wstring range = rich::TextRange(editor, first, last);
  return FromWide(range.data(), range.size());
}

void Win32Toolkit::Beep(int frequency, int milliseconds) {
  ::Beep(static_cast<DWORD>(std::max(frequency, 0)), static_cast<DWORD>(std::max(milliseconds, 0)));
}

void Win32Toolkit::StartTimer(int window, int timer, int milliseconds) {
  if (HWND hwnd = WindowHandle(window)) {
    SetTimer(hwnd, static_cast<UINT_PTR>(timer), static_cast<UINT>(std::max(milliseconds, 0)), nullptr);
  }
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

// Once per session end, though every window hears of it.
void Win32Toolkit::EndSession() {
  if (sessionEnded_) return;
  sessionEnded_ = true;
  if (sessionEnd_) sessionEnd_();
}

void Win32Toolkit::HandleDrop(const ControlRecord& control, HDROP drop) {
  dropped_.clear();
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    const UINT got = DragQueryFileW(drop, i, path.data(), length + 1);
    dropped_.push_back(FromWide(path.data(), std::min(got, length)));
  }
  Raise(kDropEvent, control.window->number, control.number, 0);
  DragFinish(drop);
}

namespace {

// The clipboard's text, up to its first zero; nothing when it holds no
// text or cannot be opened (another program has it open).
std::optional<std::wstring> ClipboardText(HWND owner) {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) return std::nullopt;
  std::optional<std::wstring> text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
      const std::size_t room = GlobalSize(data) / sizeof(wchar_t);
      text.emplace(characters, std::find(characters, characters + room, L'\0'));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace

// The rich edit's own paste is not used: Wine's replaces the whole text of
// a plain-text control with the clipboard's (an empty clipboard empties
// it), and other versions may bring formats along. The clipboard's text
// goes in as one undoable replacement of the selection instead, its line
// breaks made the control's own by the insertion.
void Win32Toolkit::Paste(const ControlRecord& control) {
  if (rich::IsReadOnly(control.hwnd)) return;
  const std::optional<std::wstring> text = ClipboardText(control.window->hwnd);
  if (!text || text->empty()) return;
  rich::ReplaceSelection(control.hwnd, *text);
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
    case WM_PAINT:
      record.painted = true;
      break;  // painted as usual
    case WM_TIMER:
      // A timer's message comes only once no paint is pending: a window on
      // the screen that hears one has been painted, even one that never
      // paints itself because its editor covers every pixel of it.
      if (::IsWindowVisible(hwnd)) record.painted = true;
      if (wParam == kTitleTimer) {
        ShowTitle(record);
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
      EndSession();
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) EndSession();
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

namespace {

// Whether a key press is one of the paste keys: Ctrl+V, Shift+Insert.
// With Alt (or AltGr, which is Ctrl+Alt) held, V types a character.
bool IsPasteKey(WPARAM virtualKey) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool alt = GetKeyState(VK_MENU) < 0;
  if (alt) return false;
  return (virtualKey == 'V' && ctrl) || (virtualKey == VK_INSERT && shift && !ctrl);
}

}  // namespace

// The editor's own procedure, in front of the rich edit's from its
// creation: drops of files, and every way of pasting.
LRESULT CALLBACK Win32Toolkit::EditorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = AttachedRecord(hwnd);
  if (!control) return DefWindowProcW(hwnd, message, wParam, lParam);
  const WNDPROC native = control->nativeProc;
  switch (message) {
    case WM_DROPFILES:
      control->window->toolkit->HandleDrop(*control, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_KEYDOWN:
      if (!IsPasteKey(wParam)) break;
      control->window->toolkit->Paste(*control);
      return 0;
    case WM_PASTE:
    case EM_PASTESPECIAL:
      control->window->toolkit->Paste(*control);
      return 0;
    case WM_NCDESTROY: {
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(native));
      // The record goes only after the control's own procedure has had the
      // message too; the after-paint one, in front, still reads it after.
      const LRESULT result = CallWindowProcW(native, hwnd, message, wParam, lParam);
      DetachRecord(hwnd);
      return result;
    }
    default:
      break;
  }
  return CallWindowProcW(native, hwnd, message, wParam, lParam);
}

}  // namespace win32

std::unique_ptr<Toolkit> MakeWin32Toolkit() { return std::make_unique<win32::Win32Toolkit>(); }

}  // namespace orvel
