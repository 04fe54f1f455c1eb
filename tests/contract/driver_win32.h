// The contract's driver of the Win32 toolkit, in real windows under Wine:
// real key strokes (SendInput), window messages as the system sends them,
// the clipboard, and the common dialogs answered from a thread timer.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>
#include <richedit.h>
#include <shlobj.h>
// commdlg.h makes FindText a macro; here it is the toolkit's operation.
#undef FindText

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/backend.h"
#include "platform/win32/toolkit_win32.h"
#include "platform/win32/wide.h"

namespace orvel::contract {

// The top-level window of this thread with the given class (a dialog is
// "#32770"), or null.
inline HWND ThreadWindowOfClass(const wchar_t* className) {
  struct Search {
    const wchar_t* className;
    HWND found;
  } search{className, nullptr};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        wchar_t name[64] = {};
        GetClassNameW(hwnd, name, 64);
        if (::IsWindowVisible(hwnd) && lstrcmpW(name, s->className) == 0) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The open dialog's answer, given from a thread timer: its callback runs
// inside the dialog's own message loop. Whatever stays open after the answer
// (a complaint about the path, the dialog itself) is cancelled, so that a
// refused answer fails the test instead of hanging it.
struct DialogAnswer {
  std::optional<Text> path;
  bool given = false;
};
inline DialogAnswer g_dialogAnswer;

inline void CALLBACK AnswerOpenDialog(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = ThreadWindowOfClass(L"#32770");
  if (!dialog) return;
  if (g_dialogAnswer.given || !g_dialogAnswer.path) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return;
  }
  g_dialogAnswer.given = true;
  const std::wstring path = Wide(*g_dialogAnswer.path);
  // The file name field of the explorer-style dialog; older ones name it edt1.
  if (!SetDlgItemTextW(dialog, cmb13, path.c_str())) SetDlgItemTextW(dialog, edt1, path.c_str());
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Real key strokes, as the keyboard sends them to the window in the
// foreground: the modifiers down, the key down and up, the modifiers up.
inline void AddKeyStrokes(KeyValue key, std::vector<INPUT>& inputs) {
  const auto add = [&](WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    inputs.push_back(input);
  };
  const struct {
    KeyValue bit;
    WORD virtualKey;
  } modifiers[] = {{kCtrlKey, VK_CONTROL}, {kShiftKey, VK_SHIFT}, {kAltKey, VK_MENU}};
  for (const auto& m : modifiers) {
    if (key & m.bit) add(m.virtualKey, false);
  }
  add(static_cast<WORD>(key & 0xFFFF), false);
  add(static_cast<WORD>(key & 0xFFFF), true);
  for (const auto& m : modifiers) {
    if (key & m.bit) add(m.virtualKey, true);
  }
}

inline void SendKey(KeyValue key) {
  std::vector<INPUT> inputs;
  AddKeyStrokes(key, inputs);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The clipboard holds this from now on, the window its owner.
inline void PutOnClipboard(HWND owner, Backend::Clip what, const Text& text) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  if (what == Backend::Clip::Text) {
    const std::wstring wide = Wide(text);
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(data), wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
  }
  if (what == Backend::Clip::Picture) SetClipboardData(CF_BITMAP, CreateBitmap(4, 4, 1, 32, nullptr));
  CloseClipboard();
}

// Handles native messages until the key strokes and whatever they posted
// (the characters) are through.
inline void HandleKeys(Toolkit& toolkit) {
  for (int step = 0; step < kMaxSteps && HIWORD(GetQueueStatus(QS_KEY | QS_POSTMESSAGE)) != 0; ++step) {
    toolkit.Events().Wait();
  }
}

class Win32Backend final : public Backend {
 public:
  Win32Backend() : toolkit_(MakeWin32Toolkit()) {}
  ~Win32Backend() override {
    toolkit_->Release();
    if (wakeTimer_) KillTimer(nullptr, wakeTimer_);
    if (dialogTimer_) KillTimer(nullptr, dialogTimer_);
  }
  Toolkit& toolkit() override { return *toolkit_; }

  bool RunUntil(const std::function<bool()>& done) override {
    // A thread timer wakes the wait now and then, so that a missing event
    // ends the loop instead of blocking it.
    if (!wakeTimer_) wakeTimer_ = SetTimer(nullptr, 0, 50, nullptr);
    for (int step = 0; !done() && step < kMaxSteps; ++step) toolkit_->Events().Wait();
    return done();
  }

  bool CloseMessageBox() override {
    HWND box = ThreadWindowOfClass(L"#32770");
    if (!box) return false;
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return true;
  }

  void AnswerNextOpenDialog(std::optional<Text> path) override {
    g_dialogAnswer = {std::move(path), false};
    if (!dialogTimer_) dialogTimer_ = SetTimer(nullptr, 0, 100, &AnswerOpenDialog);
  }

  void RequestClose(int window) override { SendMessageW(Handle(window), WM_CLOSE, 0, 0); }

  bool DropFiles(int window, int control, const std::vector<Text>& paths) override {
    HWND target = GetDlgItem(Handle(window), control);
    // The shell drops files only on a window that says it takes them.
    if (!target || (GetWindowLongPtrW(target, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) == 0) return false;
    std::wstring list;
    for (const Text& path : paths) list += Wide(path) + L'\0';
    list += L'\0';
    HGLOBAL drop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(drop));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
    GlobalUnlock(drop);
    // The receiver frees the drop (DragFinish).
    SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    return true;
  }

  void EndSession(const std::vector<int>& windows) override {
    for (int window : windows) {
      EXPECT_EQ(SendMessageW(Handle(window), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE) << window;
    }
    for (int window : windows) SendMessageW(Handle(window), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  }

  void Maximise(int window) override { ::ShowWindow(Handle(window), SW_MAXIMIZE); }
  void Minimise(int window) override { ::ShowWindow(Handle(window), SW_MINIMIZE); }
  void Restore(int window) override { ::ShowWindow(Handle(window), SW_RESTORE); }
  bool IsEnabled(int window) override { return IsWindowEnabled(Handle(window)) != 0; }
  bool IsTopmost(int window) override {
    return (GetWindowLongPtrW(Handle(window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  }
  int FocusedControl(int window) override {
    HWND focus = GetFocus();
    return focus && GetParent(focus) == Handle(window) ? GetDlgCtrlID(focus) : 0;
  }
  bool IsActive(int window) override { return GetActiveWindow() == Handle(window); }

  Colour TextColour(int window, int control) override {
    HWND editor = GetDlgItem(Handle(window), control);
    CHARRANGE kept{};
    SendMessageW(editor, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&kept));
    SendMessageW(editor, EM_SETSEL, 0, -1);
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    SendMessageW(editor, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    SendMessageW(editor, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&kept));
    if (!(format.dwMask & CFM_COLOR) || (format.dwEffects & CFE_AUTOCOLOR)) return kMixed;
    return format.crTextColor;
  }

  bool IsPlainText(int window, int control) override {
    HWND editor = GetDlgItem(Handle(window), control);
    return (SendMessageW(editor, EM_GETTEXTMODE, 0, 0) & TM_PLAINTEXT) != 0;
  }

  // Wine hears from the window manager of every window it maps or
  // activates, a little later, and takes what it hears for an activation of
  // its own: a late word about another window takes the activation away
  // again. The window counts as active once it has stayed so a while with
  // those messages handled; it is asked for again when it lost it.
  void Activate(int window) override {
    toolkit_->ActivateWindow(window);
    ULONGLONG since = GetTickCount64();
    RunUntil([&] {
      if (!IsActive(window)) {
        toolkit_->ActivateWindow(window);
        since = GetTickCount64();
        return false;
      }
      return GetTickCount64() - since >= 150;
    });
  }

  void PressKey(KeyValue key) override {
    SendKey(key);
    // A box takes the keys in its own loop once the handler returns.
    if (!ThreadWindowOfClass(L"#32770")) HandleKeys(*toolkit_);
  }

  void Type(const Text& letters) override {
    for (const char16_t letter : letters) PressKey(static_cast<KeyValue>(letter - u'a' + u'A'));
  }

  // The keys go into the thread's input queue unhandled; the window
  // manager's close comes as Wine gives it, a posted WM_SYSCOMMAND, which
  // the queue hands out before input.
  void TypeThenRequestClose(const Text& letters, int window) override {
    std::vector<INPUT> inputs;
    for (const char16_t letter : letters) AddKeyStrokes(static_cast<KeyValue>(letter - u'a' + u'A'), inputs);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    PostMessageW(Handle(window), WM_SYSCOMMAND, SC_CLOSE, 0);
  }

  void SetClipboard(Clip what, const Text& text) override { PutOnClipboard(Handle(0), what, text); }

  // What a window system does when something is uncovered: the control is
  // invalid, and painted at once.
  void Paint(int window, int control) override {
    HWND hwnd = GetDlgItem(Handle(window), control);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
  }

  // Its first paint, which the loop would bring.
  void Shown(int window) override { UpdateWindow(Handle(window)); }

  bool ShowsTitle(const Text& title) override {
    HWND hwnd = FindWindowW(nullptr, Wide(title).c_str());
    return hwnd && ::IsWindowVisible(hwnd);
  }

 private:
  // The tests give every window a title of its own.
  HWND Handle(int window) {
    HWND hwnd = FindWindowW(nullptr, Wide(toolkit_->Title(window)).c_str());
    EXPECT_NE(hwnd, nullptr) << "window " << window;
    return hwnd;
  }

  std::unique_ptr<Toolkit> toolkit_;
  UINT_PTR wakeTimer_ = 0;
  UINT_PTR dialogTimer_ = 0;
};

}  // namespace orvel::contract
