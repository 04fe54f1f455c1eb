// What the files of the Win32 toolkit share: the native headers, the records
// of numbered windows and controls, and the toolkit class, whose members are
// defined by concern across the folder (toolkit_win32.cpp, controls.cpp,
// accelerators.cpp, after_paint.cpp, modal_boxes.cpp). Private to the backend: the program
// and the tests see toolkit_win32.h, which holds no native type.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commdlg.h>
#include <ole2.h>
#include <richedit.h>
#include <shellapi.h>
// commdlg.h makes FindText a macro; here it is the toolkit's operation.
#undef FindText

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/session_end.h"
#include "platform/toolkit.h"

namespace orvel::win32 {

inline constexpr wchar_t kWindowClass[] = L"OrvelWindow";
inline constexpr int kProgramIconResource = 1;

// Builds a window's accelerator table (accelerators.cpp); null for an empty
// table.
HACCEL CreateAccelerators(const ShortcutTable& table);

class Win32Toolkit;

struct WindowRecord;

struct ControlRecord {
  WindowRecord* window = nullptr;
  int number = 0;
  ControlKind kind = ControlKind::Editor;
  HWND hwnd = nullptr;
  int font = 0;                  // the font number it was given, 0 for none
  // An editor's own procedure, which the editor procedure (drops, paste)
  // sits in front of from the editor's creation.
  WNDPROC nativeProc = nullptr;
  // Set while the after-paint procedure is in the control's chain: the
  // procedure it replaced, which it passes every message to.
  WNDPROC paintProc = nullptr;
  AfterPaint afterPaint;
};

// Where a subclassed control's procedures find its record: the window's
// own user data may be the control's, and a window property costs a round
// trip to the Wine server on every message (GetPropW), the overdraw's
// thousands of position queries among them. A map of the process's own,
// read by the one GUI thread.
inline std::map<HWND, ControlRecord*>& SubclassedControls() {
  static std::map<HWND, ControlRecord*> records;
  return records;
}
inline void AttachRecord(HWND hwnd, ControlRecord* record) { SubclassedControls()[hwnd] = record; }
inline void DetachRecord(HWND hwnd) { SubclassedControls().erase(hwnd); }
inline ControlRecord* AttachedRecord(HWND hwnd) {
  const auto& records = SubclassedControls();
  const auto found = records.find(hwnd);
  return found == records.end() ? nullptr : found->second;
}

struct WindowRecord {
  Win32Toolkit* toolkit = nullptr;
  int number = 0;
  HWND hwnd = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  bool buttonFace = false;
  int dpi = 96;          // of the screen the window is on, as its layout last went
  HWND focus = nullptr;  // the control that had the focus when the window was left
  std::map<int, std::unique_ptr<ControlRecord>> controls;
  ShortcutTable shortcuts;
  HACCEL accelerators = nullptr;  // built from `shortcuts` after every change
  // The title as the program set it and as the window shows it; told of
  // WM_SHOWWINDOW, of paints (WM_PAINT, or a timer's message, which comes
  // only once no paint is pending) and of the title timer.
  WindowTitle title;
};

class Win32Toolkit final : public Toolkit {
 public:
  Win32Toolkit();
  ~Win32Toolkit() override { Release(); }
  Win32Toolkit(const Win32Toolkit&) = delete;
  Win32Toolkit& operator=(const Win32Toolkit&) = delete;

  EventModel& Events() override { return events_; }

  // Windows.
  void OpenWindow(const WindowSpec& wanted) override;
  void ShowWindow(int window) override;
  void HideWindow(int window) override;
  void ActivateWindow(int window) override;
  bool IsWindowVisible(int window) override;
  WindowState State(int window) override;
  WindowGeometry Geometry(int window) override;
  WindowGeometry NormalGeometry(int window) override;
  bool WindowPlacesKnown() override { return true; }
  std::vector<Rect> WorkAreas() override;
  Rect OuterRect(const WindowSpec& asked) override;
  Rect CaptionRect(const WindowSpec& asked) override;
  void SetInnerSize(int window, int innerWidth, int innerHeight) override;
  void SetTopmost(int window, bool topmost) override;
  Text Title(int window) override;
  void SetTitle(int window, const Text& title) override;
  void CloseWindow(int window) override;

  // Fonts and controls.
  void LoadFont(int font, const Text& face, int points) override;
  TextSize MeasureText(int font, const Text& text) override;
  void CreateControl(const ControlSpec& wanted) override;
  void SetControlFont(int window, int control, int font) override;
  void ResizeControl(int window, int control, int width, int height) override;
  void FocusControl(int window, int control) override;
  Text ControlText(int window, int control) override;
  int ControlTextLength(int window, int control) override;
  void SetControlText(int window, int control, const Text& text) override;
  void ReloadText(int window, int control, const Text& text) override;
  void SetSelection(int window, int control, int start, int end) override;
  void MoveCaretToEnd(int window, int control) override;
  void SetLabel(int window, int control, int label) override;
  void SetAccessibleName(int window, int control, const Text& name) override;

  // The editor and the files dropped on it.
  void SetPlainTextMode(int window, int control) override;
  void SetEditorBackground(int window, int control, Colour colour) override;
  void SetEditorTextColour(int window, int control, Colour colour) override;
  void ReplaceSelection(int window, int control, const Text& text) override;
  EditorSelection Selection(int window, int control) override;
  void MergeText(int window, int control, int first, int last, const Text& text, EditorSelection selection) override;
  int FindText(int window, int control, int start, const Text& text) override;
  void EnableFileDrops(int window, int control) override;
  std::vector<Text> DroppedFiles() override { return dropped_; }
  Rect FormattingRect(int window, int control) override;
  int CharFromPos(int window, int control, Point point) override;
  Point PosFromChar(int window, int control, int index) override;
  Text TextRange(int window, int control, int first, int last) override;

  // The after-paint hook (after_paint.cpp).
  void SetAfterPaint(int window, int control, AfterPaint hook) override;

  // Shortcut tables (accelerators.cpp).
  void AddShortcut(int window, KeyValue key, int command) override;

  void Beep(int frequency, int milliseconds) override;
  int ScreenDpi() override { return systemDpi_; }
  void StartTimer(int window, int timer, int milliseconds) override;
  void StopTimer(int window, int timer) override;

  // Modal boxes (modal_boxes.cpp).
  void ShowMessageBox(const Text& caption, const Text& text, BoxIcon icon) override;
  Text ShowOpenDialog(const OpenDialogSpec& wanted) override;

  void OnSessionEnd(std::function<void()> handler) override { sessionEnd_.SetHandler(std::move(handler)); }
  void Release() override;

 private:
  class ModalScope;      // modal_boxes.cpp
  class OverdrawCanvas;  // after_paint.cpp
  class QuietEditor;     // controls.cpp

  void PumpOneMessage();
  // A message taken from the queue: offered to the shortcut tables, then
  // translated and dispatched.
  void HandleQueued(MSG& message);
  // The keyboard's messages already in the queue, handled now.
  void HandlePendingKeys();

  // Shortcut tables (accelerators.cpp).
  bool TranslateShortcut(MSG& message);
  bool FocusInWritableEditor();
  void MoveFocus(const WindowRecord& record, bool backward);
  void RunShortcut(WindowRecord& record, WORD id);

  HFONT FontHandle(int font);
  // The font for a window on a screen of `dpi` dots per inch: the one made
  // for the system's resolution, or a copy of it scaled to that one.
  HFONT FontHandle(int font, int dpi);
  // A window moved to a screen of another resolution: its controls' places
  // and sizes and their fonts are scaled to it.
  void RescaleWindow(WindowRecord& record, int dpi);
  static int WindowDpi(HWND hwnd, int fallback);

  // The after-paint hook (after_paint.cpp).
  // `repainted`: the region the control's own paint drew again (client
  // pixels), or null for all of it.
  void RunAfterPaint(HWND control, const AfterPaint& hook, HRGN repainted);
  static WNDPROC CurrentProc(HWND hwnd);
  static LRESULT CALLBACK AfterPaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  static SIZE OuterSize(DWORD style, DWORD exStyle, int innerWidth, int innerHeight);
  static DWORD StyleBits(WindowStyle style);
  static Text WindowText(HWND hwnd);

  WindowRecord* FindWindowRecord(int window);
  HWND WindowHandle(int window);
  ControlRecord* FindControl(int window, int control);
  HWND ControlHandle(int window, int control);
  HWND EditorHandle(int window, int control);
  WindowRecord* OurWindow(HWND hwnd);
  ControlRecord* OurControl(HWND hwnd);

  void Raise(int kind, int window, int object, int subtype) { events_.Raise({kind, window, object, subtype}); }

  // Carries out what the window's title asks for.
  void Carry(WindowRecord& record, const TitleSteps& steps);
  void HandleDrop(const ControlRecord& control, HDROP drop);
  // The clipboard's text in place of the editor's selection.
  void Paste(const ControlRecord& control);

  // The window procedure and the editor procedure in front of the rich edit's.
  LRESULT HandleMessage(WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam);
  static int BackgroundColour(const WindowRecord& record);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK EditorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE instance_;
  ATOM classAtom_ = 0;
  HMODULE richEditLibrary_ = nullptr;
  EventModel events_;
  std::map<int, std::unique_ptr<WindowRecord>> windows_;
  std::map<int, HFONT> fonts_;
  struct FontSize {
    std::wstring face;
    int points = 0;
  };
  std::map<int, FontSize> fontSizes_;
  std::map<std::pair<int, int>, HFONT> scaledFonts_;  // by font number and dpi
  int systemDpi_ = 96;
  std::vector<HFONT> retiredFonts_;
  std::vector<Text> dropped_;
  SessionEnd sessionEnd_;
  HWND quietEditor_ = nullptr;
  int sizeEvents_ = 0;
};

}  // namespace orvel::win32
