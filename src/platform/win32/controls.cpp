// The controls of the Win32 toolkit: static texts, input fields, buttons
// and the editor, a rich-edit control in plain-text mode (rich_edit.h wraps
// its messages). Here: making controls, their fonts, sizes, focus and
// texts, the editor's operations (selection, insertion, search, layout
// queries), dropped files and pasting through the editor's own procedure.
// Quirks handled here: the rich edit sends EN_CHANGE for a whole text set
// by the program (QuietEditor); it keeps a line break as one CR and gives
// CR LF; Wine's paste replaces the whole text of a plain-text control
// (Paste); its own OLE drop target takes no file lists (EnableFileDrops).
#include <algorithm>
#include <optional>
#include <string>

#include "platform/win32/rich_edit.h"
#include "platform/win32/toolkit_win32_internal.h"
#include "platform/win32/wide.h"

namespace orvel::win32 {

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
  rich::SetSelection(record->hwnd, start, end);
}

void Win32Toolkit::MoveCaretToEnd(int window, int control) {
  const ControlRecord* record = FindControl(window, control);
  if (!record) return;
  if (record->kind != ControlKind::Editor) {
    const int length = GetWindowTextLengthW(record->hwnd);
    SendMessageW(record->hwnd, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
    return;
  }
  // The edit control takes a start of -1 as "drop the selection, keep the
  // caret"; rich-edit versions differ. The end is asked for by its position.
  const int length = rich::Length(record->hwnd);
  rich::SetSelection(record->hwnd, length, length);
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

EditorSelection Win32Toolkit::Selection(int window, int control) {
  HWND editor = EditorHandle(window, control);
  if (!editor) return {};
  const auto [start, end] = rich::Selection(editor);
  return {start, end};
}

// The replacement goes in as the user's paste does, one undoable step with
// the control's own line breaks; the selection and the scroll position it
// moved are then put where the program asks and back where they were.
void Win32Toolkit::MergeText(int window, int control, int first, int last, const Text& text,
                             EditorSelection selection) {
  HWND editor = EditorHandle(window, control);
  if (!editor) return;
  const POINT scrolled = rich::ScrollPosition(editor);
  QuietEditor quiet(*this, editor);
  rich::SetSelection(editor, first, last);
  rich::ReplaceSelection(editor, Wide(text));
  const int length = rich::Length(editor);
  rich::SetSelection(editor, std::min(selection.start, length), std::min(selection.end, length));
  rich::SetScrollPosition(editor, scrolled);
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

}  // namespace orvel::win32
