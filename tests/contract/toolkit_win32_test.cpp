// What only the Win32 toolkit can be asked, in real windows under Wine:
// its native controls, styles, messages and dialogs as they are. Built into
// contract_toolkit_win32 with the contract's cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "contract/driver_win32.h"
#include "platform/toolkit.h"

namespace orvel {
namespace {

using namespace contract;

// What only the Win32 toolkit can be asked.
class Win32Toolkit : public ::testing::Test {
 protected:
  std::unique_ptr<Toolkit> toolkit_ = MakeWin32Toolkit();
  ~Win32Toolkit() override { toolkit_->Release(); }
  HWND Handle(const Text& title) { return FindWindowW(nullptr, Wide(title).c_str()); }
};

// Windows' accessibility names a field after the static text just before
// it in z-order: a label tied to a field that was not made right after it
// is moved there, and the focus goes round the controls as before.
TEST_F(Win32Toolkit, ALabelNamesItsFieldByComingRightBeforeIt) {
  WindowSpec wanted;
  wanted.number = 33;
  wanted.title = u"labelled";
  wanted.innerWidth = 355;
  wanted.innerHeight = 105;
  wanted.style = WindowStyle::Tool;
  wanted.visible = false;
  toolkit_->OpenWindow(wanted);
  toolkit_->CreateControl({33, 113, ControlKind::StaticText, 10, 15, 50, 20, u"Find what:"});
  toolkit_->CreateControl({33, 111, ControlKind::StaticText, 10, 55, 110, 20, u""});
  toolkit_->CreateControl({33, 101, ControlKind::Input, 70, 12, 200, 20, u""});
  toolkit_->CreateControl({33, 105, ControlKind::Button, 280, 12, 65, 20, u"Find"});
  HWND window = Handle(u"labelled");
  ASSERT_NE(window, nullptr);
  HWND field = GetDlgItem(window, 101);
  EXPECT_EQ(GetDlgCtrlID(GetWindow(field, GW_HWNDPREV)), 111);  // as made: the count
  toolkit_->SetLabel(33, 101, 113);
  EXPECT_EQ(GetDlgCtrlID(GetWindow(field, GW_HWNDPREV)), 113);
  EXPECT_EQ(GetNextDlgTabItem(window, field, FALSE), GetDlgItem(window, 105));
  EXPECT_EQ(GetNextDlgTabItem(window, GetDlgItem(window, 105), FALSE), field);
}

// A static text as wide as its text measures in the dialog font shows it
// on one line: the static control breaks a line only where the text is
// wider than the control.
TEST_F(Win32Toolkit, AMeasuredLabelShowsItsTextOnOneLine) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ before = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  for (const wchar_t* text : {L"Find what:", L"65535 matches", L"W&W iii"}) {
    const TextSize size = toolkit_->MeasureText(kGuiFont, reinterpret_cast<const char16_t*>(text));
    RECT one{0, 0, 10000, 0};
    DrawTextW(screen, text, -1, &one, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    RECT wrapped{0, 0, size.width, 0};
    DrawTextW(screen, text, -1, &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_EQ(wrapped.bottom, one.bottom) << size.width;
    EXPECT_EQ(size.width, one.right);
  }
  SelectObject(screen, before);
  ReleaseDC(nullptr, screen);
}

TEST_F(Win32Toolkit, CentredWindowsSitInTheMiddleOfTheScreen) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const struct {
    WindowStyle style;
    int innerWidth, innerHeight;
  } cases[] = {
      {WindowStyle::Tool, 355, 105},
      {WindowStyle::Overlapped, 640, 480},
      {WindowStyle::Overlapped, screenWidth + 300, screenHeight + 200},  // larger than the screen
  };
  int number = 0;
  for (const auto& c : cases) {
    WindowSpec wanted;
    wanted.number = number;
    wanted.x = 7;
    wanted.y = 9;
    wanted.innerWidth = c.innerWidth;
    wanted.innerHeight = c.innerHeight;
    wanted.title = u"centred " + DecimalText(number++);
    wanted.style = c.style;
    wanted.visible = false;
    wanted.centred = true;
    toolkit_->OpenWindow(wanted);
    RECT frame{};
    ASSERT_TRUE(GetWindowRect(Handle(wanted.title), &frame));
    const int outerWidth = frame.right - frame.left;
    const int outerHeight = frame.bottom - frame.top;
    EXPECT_EQ(frame.left, (screenWidth - std::min(screenWidth, outerWidth)) / 2) << c.innerWidth;
    EXPECT_EQ(frame.top, (screenHeight - std::min(screenHeight, outerHeight)) / 2) << c.innerWidth;
    // A window larger than the screen is cut down to it by the system.
    if (c.innerWidth < screenWidth) {
      EXPECT_EQ(toolkit_->Geometry(wanted.number).innerWidth, c.innerWidth);
    }
  }
}

// Moved to a screen of 144 dpi, as the system tells a window aware of each
// screen's resolution: the window takes the place the system suggests, its
// controls grow by half, their fonts are made for 144 dpi; moved back, all
// is as it was, the system's own dialog font again.
TEST_F(Win32Toolkit, AWindowMovedToAScreenOfAnotherResolutionIsLaidOutAgain) {
  if (toolkit_->ScreenDpi() != 96) GTEST_SKIP() << "the table holds places at 96 dpi";
  WindowSpec wanted;
  wanted.title = u"moved";
  wanted.innerWidth = 355;
  wanted.innerHeight = 105;
  wanted.style = WindowStyle::Tool;
  wanted.visible = false;
  toolkit_->OpenWindow(wanted);
  toolkit_->LoadFont(1, u"Courier New", 14);
  toolkit_->CreateControl({0, kInput, ControlKind::Input, 70, 12, 200, 20, {}});
  toolkit_->SetControlFont(0, kInput, 1);
  toolkit_->CreateControl({0, kFirstButton, ControlKind::Button, 280, 12, 65, 20, u"Find"});
  toolkit_->SetControlFont(0, kFirstButton, kGuiFont);
  HWND window = Handle(wanted.title);
  const auto placeOf = [&](int control) {
    RECT place{};
    GetWindowRect(GetDlgItem(window, control), &place);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
    return Rect{place.left, place.top, place.right, place.bottom};
  };
  const auto fontOf = [&](int control) {
    return reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(window, control), WM_GETFONT, 0, 0));
  };
  const auto heightOf = [&](int control) {
    LOGFONTW font{};
    GetObjectW(fontOf(control), sizeof font, &font);
    return font.lfHeight;
  };
  LOGFONTW dialogFont{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof dialogFont, &dialogFont);
  const struct {
    int dpi;
    RECT suggested;
    Rect input, button;
    LONG inputHeight, buttonHeight;
  } moves[] = {
      {144, {10, 20, 610, 220}, {105, 18, 405, 48}, {420, 18, 518, 48}, -28, MulDiv(dialogFont.lfHeight, 144, 96)},
      {96, {30, 40, 430, 190}, {70, 12, 270, 32}, {280, 12, 345, 32}, -19, dialogFont.lfHeight},
  };
  for (const auto& move : moves) {
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(move.dpi, move.dpi), reinterpret_cast<LPARAM>(&move.suggested));
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ((Rect{frame.left, frame.top, frame.right, frame.bottom}),
              (Rect{move.suggested.left, move.suggested.top, move.suggested.right, move.suggested.bottom}))
        << move.dpi;
    EXPECT_EQ(placeOf(kInput), move.input) << move.dpi;
    EXPECT_EQ(placeOf(kFirstButton), move.button) << move.dpi;
    EXPECT_EQ(heightOf(kInput), move.inputHeight) << move.dpi;
    EXPECT_EQ(heightOf(kFirstButton), move.buttonHeight) << move.dpi;
  }
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(fontOf(kFirstButton)), GetStockObject(DEFAULT_GUI_FONT));
}

TEST_F(Win32Toolkit, FontsAreSizedInPointsOfTheScreen) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (dpi != 96) GTEST_SKIP() << "the table holds heights at 96 dpi, the screen has " << dpi;

  WindowSpec wanted;
  wanted.title = u"fonts";
  wanted.innerWidth = 200;
  wanted.innerHeight = 100;
  wanted.visible = false;
  toolkit_->OpenWindow(wanted);
  // An input field, which tells its font (not every rich edit answers WM_GETFONT).
  toolkit_->CreateControl({0, kInput, ControlKind::Input, 0, 0, 200, 20, {}});
  HWND input = GetDlgItem(Handle(wanted.title), kInput);
  const auto heightOf = [&] {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(input, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfHeight;
  };
  const struct {
    int points;
    LONG height;  // negative: the character height, not the cell height
  } cases[] = {{14, -19}, {10, -13}, {9, -12}, {12, -16}, {1, -1}};
  for (const auto& c : cases) {
    toolkit_->LoadFont(c.points, u"Courier New", c.points);
    toolkit_->SetControlFont(0, kInput, c.points);
    EXPECT_EQ(heightOf(), c.height) << c.points << " points";
  }
  toolkit_->SetControlFont(0, kInput, kGuiFont);
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(input, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT));
}

TEST_F(Win32Toolkit, LongLinesScrollSidewaysInsteadOfWrapping) {
  WindowSpec wanted;
  wanted.title = u"no wrap";
  wanted.innerWidth = 200;
  wanted.innerHeight = 100;
  wanted.visible = false;
  toolkit_->OpenWindow(wanted);
  toolkit_->CreateControl({0, kEditor, ControlKind::Editor, 0, 0, 200, 100, {}});
  toolkit_->SetPlainTextMode(0, kEditor);
  toolkit_->SetControlText(0, kEditor, Text(400, u'w') + u"\r\n" + Text(400, u'x'));
  HWND editor = GetDlgItem(Handle(wanted.title), kEditor);
  EXPECT_EQ(SendMessageW(editor, EM_GETLINECOUNT, 0, 0), 2);
}

// A window with a white editor of black text in a font of fixed pitch.
class Win32Editor : public Win32Toolkit {
 protected:
  static constexpr int kFont = 1;
  void SetUp() override {
    WindowSpec wanted;
    wanted.title = u"win32 editor";
    wanted.x = 100;
    wanted.y = 100;
    wanted.innerWidth = 320;
    wanted.innerHeight = 120;
    toolkit_->OpenWindow(wanted);
    toolkit_->CreateControl({0, kEditor, ControlKind::Editor, 0, 0, 320, 120, {}});
    toolkit_->CreateControl({0, kInput, ControlKind::Input, 0, 0, 10, 10, {}});
    toolkit_->SetPlainTextMode(0, kEditor);
    toolkit_->LoadFont(kFont, u"Courier New", 14);
    toolkit_->SetControlFont(0, kEditor, kFont);
    toolkit_->SetEditorBackground(0, kEditor, 0xFFFFFF);
    toolkit_->SetEditorTextColour(0, kEditor, 0x000000);
    editor_ = GetDlgItem(Handle(wanted.title), kEditor);
    ASSERT_NE(editor_, nullptr);
    toolkit_->SetControlText(0, kEditor, u"W\r\nW");
    lineHeight_ = toolkit_->PosFromChar(0, kEditor, 2).y - toolkit_->PosFromChar(0, kEditor, 0).y;
    ASSERT_GT(lineHeight_, 0);
    toolkit_->SetControlText(0, kEditor, u"");
  }

  void PressKey(KeyValue key) {
    SendKey(key);
    HandleKeys(*toolkit_);
  }
  void Paint() {
    InvalidateRect(editor_, nullptr, TRUE);
    UpdateWindow(editor_);
  }
  // Native messages handled, a paint among them when something is invalid,
  // until `done` holds; false when it did not within a few wake-ups.
  bool RunUntil(const std::function<bool()>& done) {
    const UINT_PTR wake = SetTimer(nullptr, 0, 50, nullptr);
    for (int step = 0; !done() && step < 40; ++step) toolkit_->Events().Wait();
    KillTimer(nullptr, wake);
    return done();
  }
  // The cell of one character: from its corner to the next one's, one line high.
  RECT Cell(int index) {
    const Point at = toolkit_->PosFromChar(0, kEditor, index);
    const Point next = toolkit_->PosFromChar(0, kEditor, index + 1);
    return {at.x, at.y, next.x, at.y + lineHeight_};
  }
  // Pixels of the cell, as the screen shows them, that pass the test.
  int CountPixels(const RECT& cell, bool (*passes)(COLORREF)) {
    HDC dc = GetDC(editor_);
    int count = 0;
    for (int y = cell.top; y < cell.bottom; ++y) {
      for (int x = cell.left; x < cell.right; ++x) count += passes(GetPixel(dc, x, y)) ? 1 : 0;
    }
    ReleaseDC(editor_, dc);
    return count;
  }
  static bool Dark(COLORREF c) { return std::max({GetRValue(c), GetGValue(c), GetBValue(c)}) < 96; }
  static bool Red(COLORREF c) { return GetRValue(c) > GetGValue(c) + 100 && GetRValue(c) > GetBValue(c) + 100; }

  HWND editor_ = nullptr;
  int lineHeight_ = 0;
};

TEST_F(Win32Editor, TheHookDrawsClippedOverTheTextTheControlPaintedFirst) {
  // Cells 0 to 9 of one line; cell 0 painted empty. (A line of spaces only
  // would not do: the control puts all of its spaces at one position.)
  toolkit_->SetControlText(0, kEditor, u" _________");
  Paint();
  ASSERT_EQ(CountPixels(Cell(0), &Dark), 0);

  std::vector<int> inkSeen;  // in cell 0, at each run of the hook
  toolkit_->SetAfterPaint(0, kEditor, [&](PaintCanvas& canvas) {
    inkSeen.push_back(CountPixels(Cell(0), &Dark));
    // Clipped to cells 2 to 5: the first W shows, the second is cut off.
    canvas.Open({Cell(2).left, 0, Cell(6).left, 120}, kFont);
    canvas.SetTextColour(0x0000FF);
    canvas.DrawRun(u"W", {Cell(3).left, Cell(3).top, 320, 120});
    canvas.DrawRun(u"W", {Cell(7).left, Cell(7).top, 320, 120});
  });
  // The text is new to the paint that the hook sees first.
  toolkit_->SetControlText(0, kEditor, u"W_________");
  Paint();
  ASSERT_FALSE(inkSeen.empty());
  EXPECT_GT(inkSeen.front(), 0) << "the control painted the text before the hook ran";
  ASSERT_GT(Cell(3).right, Cell(3).left);
  EXPECT_GT(CountPixels(Cell(3), &Red), 0);
  EXPECT_EQ(CountPixels(Cell(7), &Red), 0) << "outside the clip";
  EXPECT_EQ(CountPixels(Cell(0), &Red), 0);
  EXPECT_GT(CountPixels(Cell(3), &Dark), 0) << "drawn over the text, not instead of it";

  // Without the hook the next paint shows the text alone.
  toolkit_->SetAfterPaint(0, kEditor, nullptr);
  Paint();
  EXPECT_EQ(CountPixels(Cell(3), &Red), 0);
  EXPECT_GT(CountPixels(Cell(0), &Dark), 0);
}

TEST_F(Win32Editor, PuttingTheHookInPlaceOrAwayRepaintsTheControl) {
  toolkit_->SetControlText(0, kEditor, u"W_________");
  Paint();  // nothing left to paint
  int runs = 0;
  toolkit_->SetAfterPaint(0, kEditor, [&](PaintCanvas& canvas) {
    ++runs;
    canvas.Open({0, 0, 320, 120}, kGuiFont);
    canvas.SetTextColour(0x0000FF);
    canvas.DrawRun(u"W", {Cell(3).left, Cell(3).top, 320, 120});
  });
  EXPECT_TRUE(RunUntil([&] { return runs > 0 && CountPixels(Cell(3), &Red) > 0; }));
  toolkit_->SetAfterPaint(0, kEditor, nullptr);
  EXPECT_TRUE(RunUntil([&] { return CountPixels(Cell(3), &Red) == 0; }));
}

TEST_F(Win32Editor, TakingTheHookAwayPutsTheControlsOwnProcedureBack) {
  const LONG_PTR own = GetWindowLongPtrW(editor_, GWLP_WNDPROC);
  toolkit_->SetAfterPaint(0, kEditor, [](PaintCanvas&) {});
  const LONG_PTR replacement = GetWindowLongPtrW(editor_, GWLP_WNDPROC);
  EXPECT_NE(replacement, own);
  toolkit_->SetAfterPaint(0, kEditor, [](PaintCanvas&) {});
  EXPECT_EQ(GetWindowLongPtrW(editor_, GWLP_WNDPROC), replacement) << "one replacement, not two";
  toolkit_->SetAfterPaint(0, kEditor, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(editor_, GWLP_WNDPROC), own);
}

TEST_F(Win32Editor, AHookMayReplaceOrRemoveItselfWhileItRuns) {
  toolkit_->SetControlText(0, kEditor, u"W");
  int firstRuns = 0;
  int secondRuns = 0;
  toolkit_->SetAfterPaint(0, kEditor, [&](PaintCanvas& canvas) {
    ++firstRuns;
    canvas.Open({0, 0, 320, 120}, kFont);
    toolkit_->SetAfterPaint(0, kEditor, [&](PaintCanvas&) {
      ++secondRuns;
      toolkit_->SetAfterPaint(0, kEditor, nullptr);
    });
    canvas.DrawRun(u"x", {0, 0, 320, 120});
  });
  for (int paint = 0; paint < 3; ++paint) Paint();
  EXPECT_EQ(firstRuns, 1);
  EXPECT_EQ(secondRuns, 1);
}

// The control's paste messages, as a context menu or another program sends
// them, take the clipboard's text as the paste keys do: in place of the
// selection, one step of the undo; without text there, nothing changes.
TEST_F(Win32Editor, PasteMessagesPutTheClipboardsTextInPlaceOfTheSelection) {
  using Clip = Backend::Clip;
  const struct {
    UINT message;
    WPARAM format;
    Clip clip;
    Text after;
  } cases[] = {
      {WM_PASTE, 0, Clip::Text, u"Shopping list\r\nShopping list"},
      {EM_PASTESPECIAL, CF_UNICODETEXT, Clip::Text, u"Shopping list\r\nShopping list"},
      {EM_PASTESPECIAL, CF_TEXT, Clip::Text, u"Shopping list\r\nShopping list"},
      {WM_PASTE, 0, Clip::Nothing, u"Shopping list\r\n- milk"},
      {WM_PASTE, 0, Clip::Picture, u"Shopping list\r\n- milk"},
  };
  for (const auto& c : cases) {
    toolkit_->SetControlText(0, kEditor, u"Shopping list\r\n- milk");
    toolkit_->SetSelection(0, kEditor, 14, 20);
    PutOnClipboard(GetParent(editor_), c.clip, u"Shopping list");
    SendMessageW(editor_, c.message, c.format, 0);
    EXPECT_EQ(toolkit_->ControlText(0, kEditor), c.after) << c.message << " " << static_cast<int>(c.clip);
    SendMessageW(editor_, EM_UNDO, 0, 0);
    EXPECT_EQ(toolkit_->ControlText(0, kEditor), u"Shopping list\r\n- milk") << c.message;
  }
  // A read-only editor takes nothing.
  SendMessageW(editor_, EM_SETREADONLY, TRUE, 0);
  PutOnClipboard(GetParent(editor_), Clip::Text, u"Shopping list");
  SendMessageW(editor_, WM_PASTE, 0, 0);
  EXPECT_EQ(toolkit_->ControlText(0, kEditor), u"Shopping list\r\n- milk");
}

// The toolkit cannot make an editor read-only; the control can.
TEST_F(Win32Editor, TabIsTypedOnlyIntoAWritableEditor) {
  const struct {
    BOOL readOnly;
    Text text;   // afterwards
    int focused;
  } cases[] = {
      {TRUE, u"", kInput},
      {FALSE, u"\t", kEditor},
  };
  for (const auto& c : cases) {
    SendMessageW(editor_, EM_SETREADONLY, c.readOnly, 0);
    toolkit_->FocusControl(0, kEditor);
    PressKey(kKeyTab);
    EXPECT_EQ(toolkit_->ControlText(0, kEditor), c.text) << "read-only " << c.readOnly;
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focused) << "read-only " << c.readOnly;
  }
}

}  // namespace
}  // namespace orvel
