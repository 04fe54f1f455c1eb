// Prints the text of one control of a top-level window, found by its
// caption and the control's number: control_text CAPTION NUMBER; or, with
// "focus" for the number, the number of the control that has the keyboard
// focus in that window's thread; with "client", the window's client area
// as WIDTHxHEIGHT, and with "place NUMBER" the control's place in it as
// LEFT,TOP,RIGHT,BOTTOM, in the pixels of the screen; with "textwidth
// NUMBER" the width of the control's text on one line in the system's
// dialog font. What the end-to-end
// tests cannot read off the screen. And two ways to fill in a dialog of the
// system's without its keyboard: "set NUMBER TEXT" gives the control that
// text, "click NUMBER" clicks the button.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

int main() {
  // Sizes in the screen's own pixels, as a program aware of the resolution
  // sees them: never rescaled for a program that is not.
  SetProcessDPIAware();
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 3) return 2;
  HWND window = FindWindowW(nullptr, argv[1]);
  if (!window) return 1;
  if (std::wcscmp(argv[2], L"focus") == 0) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndFocus) return 1;
    std::printf("%d", GetDlgCtrlID(info.hwndFocus));
    return 0;
  }
  if (std::wcscmp(argv[2], L"client") == 0) {
    RECT client{};
    if (!GetClientRect(window, &client)) return 1;
    std::printf("%ldx%ld", client.right, client.bottom);
    return 0;
  }
  if (std::wcscmp(argv[2], L"place") == 0 && argc >= 4) {
    HWND control = GetDlgItem(window, static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
    RECT place{};
    if (!control || !GetWindowRect(control, &place)) return 1;
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    std::printf("%ld,%ld,%ld,%ld", place.left, place.top, place.right, place.bottom);
    return 0;
  }
  if (std::wcscmp(argv[2], L"textwidth") == 0 && argc >= 4) {
    HWND control = GetDlgItem(window, static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
    if (!control) return 1;
    wchar_t text[256] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
    text[255] = 0;
    // The system's dialog font, which the find window's controls are given:
    // the font handle the control holds is its own process's, of no use here.
    HDC dc = GetDC(control);
    HGDIOBJ before = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT bounds{0, 0, 0, 0};
    DrawTextW(dc, text, -1, &bounds, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, before);
    ReleaseDC(control, dc);
    std::printf("%ld", bounds.right - bounds.left);
    return 0;
  }
  if (std::wcscmp(argv[2], L"set") == 0 && argc >= 5) {
    HWND control = GetDlgItem(window, static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
    DWORD_PTR done = 0;
    return control && SendMessageTimeoutW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4]), SMTO_ABORTIFHUNG,
                                          5000, &done)
               ? 0
               : 1;
  }
  if (std::wcscmp(argv[2], L"click") == 0 && argc >= 4) {
    HWND control = GetDlgItem(window, static_cast<int>(std::wcstol(argv[3], nullptr, 10)));
    return control && PostMessageW(control, BM_CLICK, 0, 0) ? 0 : 1;
  }
  HWND control = GetDlgItem(window, static_cast<int>(std::wcstol(argv[2], nullptr, 10)));
  if (!control) return 1;
  // Asked of the control itself: GetWindowTextW reads another program's
  // control's caption, which an edit or a combo box does not keep up to date.
  wchar_t text[1024] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &copied);
  text[1023] = 0;
  char bytes[4096] = {};
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
  std::fputs(bytes, stdout);
  return 0;
}
