// One suite of window and editor assertions, held against the in-memory
// toolkit and, in real windows on an X display, against the Win32 toolkit
// (in the Windows build, under Wine) and the Qt toolkit (natively). What
// the fake does here, the real controls must do too. Each backend's driver
// (the user's and the system's part) is in driver_<backend>.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/backend.h"
#include "contract/driver_fake.h"
#include "notes/note_encoder.h"
#include "notes/note_text.h"
#include "platform/toolkit.h"

#ifdef ORVEL_TOOLKIT_WIN32
#include "contract/driver_win32.h"
#endif

#ifdef ORVEL_TOOLKIT_QT
#include <QDir>

#include "contract/driver_qt.h"
#endif

namespace orvel {
namespace {

using namespace contract;

class ToolkitContract : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
#ifdef ORVEL_TOOLKIT_WIN32
    if (std::string(GetParam()) == "win32") {
      backend_ = std::make_unique<Win32Backend>();
      return;
    }
#endif
#ifdef ORVEL_TOOLKIT_QT
    if (std::string(GetParam()) == "qt") {
      backend_ = std::make_unique<QtBackend>();
      return;
    }
#endif
    backend_ = std::make_unique<FakeBackend>();
  }

  Toolkit& toolkit() { return backend_->toolkit(); }
  Backend& backend() { return *backend_; }

  static Text TitleOf(int window) { return u"Orvel contract window " + DecimalText(window); }

  // A full path in the form of the backend's system: "C:\\notes\\a.txt"
  // is "/C/notes/a.txt" on Linux.
  Text NativePath(Text path) const {
    if (std::string(GetParam()) != "qt") return path;
    if (path.size() > 2 && path[1] == u':') path = u"/" + path.substr(0, 1) + path.substr(2);
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return path;
  }

  void OpenWindow(int window, bool visible = true, int innerWidth = 480, int innerHeight = 320) {
    WindowSpec wanted;
    wanted.number = window;
    // Staggered, and on the screen whatever the number.
    wanted.x = 60 + 50 * (window % 10);
    wanted.y = 40 + 50 * (window % 10);
    wanted.innerWidth = innerWidth;
    wanted.innerHeight = innerHeight;
    wanted.title = TitleOf(window);
    wanted.visible = visible;
    toolkit().OpenWindow(wanted);
    if (visible) backend().Shown(window);
  }

  // A window with an editor filling it, as the program sets one up.
  void OpenEditorWindow(int window = 0, bool visible = true) {
    OpenWindow(window, visible);
    toolkit().CreateControl({window, kEditor, ControlKind::Editor, 0, 0, 480, 320, {}});
    toolkit().SetPlainTextMode(window, kEditor);
  }

  // A window as the program's find window is: a label, a field, two buttons.
  void OpenFieldAndButtons() {
    OpenWindow(kToolWindow);
    toolkit().CreateControl({kToolWindow, 20, ControlKind::StaticText, 10, 10, 80, 20, u"Find what:"});
    toolkit().CreateControl({kToolWindow, kInput, ControlKind::Input, 100, 10, 150, 20, {}});
    toolkit().CreateControl({kToolWindow, kFirstButton, ControlKind::Button, 260, 10, 80, 24, u"Next"});
    toolkit().CreateControl({kToolWindow, kSecondButton, ControlKind::Button, 260, 40, 80, 24, u"Close"});
  }

  // Every event of one kind raised from now on, as its handler saw it.
  std::vector<Event>& Record(int kind) {
    std::vector<Event>& events = records_.emplace_back();
    Toolkit* t = &toolkit();
    toolkit().Events().Bind({kind}, [&events, t] { events.push_back(t->Events().Current()); });
    return events;
  }

  void DrainQueue() {
    while (!toolkit().Events().QueueEmpty()) toolkit().Events().Wait();
  }

  // Declared before the backend: handlers that record may still run while
  // the backend releases its windows.
  std::list<std::vector<Event>> records_;
  std::unique_ptr<Backend> backend_;
};

const Event kEditorChanged{kControlEvent, 0, kEditor, kEditChanged};

Event Command(int window, int command) { return {kCommandEvent, window, command, 0}; }

TEST_P(ToolkitContract, OpeningWindowsAndControlsRaisesNothing) {
  OpenEditorWindow(0);
  toolkit().CreateControl({0, kInput, ControlKind::Input, 0, 0, 100, 20, u"typed"});
  toolkit().SetControlText(0, kEditor, u"a note");
  EXPECT_TRUE(toolkit().Events().QueueEmpty());
  EXPECT_EQ(toolkit().ControlText(0, kInput), u"typed");
}

// What the program keeps its windows on the screens with, and lays out the
// find window's texts by.
TEST_P(ToolkitContract, ScreensFramesAndTextsCanBeMeasured) {
  const std::vector<Rect> areas = toolkit().WorkAreas();
  ASSERT_FALSE(areas.empty());
  for (const Rect& area : areas) {
    EXPECT_GT(area.right - area.left, 0);
    EXPECT_GT(area.bottom - area.top, 0);
  }
  for (WindowStyle style : {WindowStyle::Overlapped, WindowStyle::Tool}) {
    WindowSpec asked;
    asked.x = 100;
    asked.y = 120;
    asked.innerWidth = 300;
    asked.innerHeight = 200;
    asked.style = style;
    const Rect outer = toolkit().OuterRect(asked);
    const Rect caption = toolkit().CaptionRect(asked);
    EXPECT_GE(outer.right - outer.left, asked.innerWidth);
    EXPECT_GT(caption.bottom - caption.top, 0);
    EXPECT_GE(outer.bottom - outer.top, asked.innerHeight + (caption.bottom - caption.top));
    // The caption is the top strip of the window, across its width.
    EXPECT_EQ(caption.left, outer.left);
    EXPECT_EQ(caption.right, outer.right);
    EXPECT_EQ(caption.top, outer.top);
  }
  const TextSize label = toolkit().MeasureText(kGuiFont, u"Find what:");
  const TextSize word = toolkit().MeasureText(kGuiFont, u"Find");
  EXPECT_GT(word.width, 0);
  EXPECT_GT(label.width, word.width);
  EXPECT_GT(label.height, 0);
  EXPECT_EQ(toolkit().MeasureText(kGuiFont, u"").width, 0);
}

TEST_P(ToolkitContract, WholeTextHasCrLfBreaksAndPositionsCountABreakOnce) {
  const struct {
    Text set;
    Text read;       // as ControlText gives it
    Text needle;
    int position;    // of the needle: one per UTF-16 unit, a break as one
  } cases[] = {
      {u"", u"", u"x", -1},
      {u"one line", u"one line", u"line", 4},
      {u"ab\r\ncd", u"ab\r\ncd", u"cd", 3},
      {u"ab\ncd", u"ab\r\ncd", u"cd", 3},
      {u"\r\n\r\nend", u"\r\n\r\nend", u"end", 2},
      {u"last\r\n", u"last\r\n", u"last", 0},
      {u"a\U0001F600b\r\nc", u"a\U0001F600b\r\nc", u"c", 5},
      {u"x\r\ny\r\nz", u"x\r\ny\r\nz", u"z", 4},
  };
  OpenEditorWindow();
  for (const auto& c : cases) {
    const std::string name = TextToUtf8(c.set);
    toolkit().SetControlText(0, kEditor, c.set);
    const Text read = toolkit().ControlText(0, kEditor);
    EXPECT_EQ(read, c.read) << name;
    EXPECT_EQ(read.size(), c.read.size()) << name;
    const int found = toolkit().FindText(0, kEditor, 0, c.needle);
    EXPECT_EQ(found, c.position) << name;
    if (found < 0) continue;
    // Selecting from that position and replacing hits the needle exactly.
    toolkit().SetSelection(0, kEditor, found, found + static_cast<int>(c.needle.size()));
    toolkit().ReplaceSelection(0, kEditor, u"#");
    Text expected = c.read;
    expected.replace(expected.rfind(c.needle), c.needle.size(), u"#");
    EXPECT_EQ(toolkit().ControlText(0, kEditor), expected) << name;
  }
}

// What the editor makes of a file's text decides whether Orvel holds the
// file whole; held, a save gives back its bytes, and a typed character
// changes only its own. Every line-break style must be held; a character
// the control changes may make the file one it cannot hold, never one that
// is written back changed.
TEST_P(ToolkitContract, AFilesTextReadBackGivesItsBytesAgain) {
  const struct {
    const char* name;
    std::string bytes;
    bool mustHold;
  } cases[] = {
      {"LF", "#!/bin/sh\necho hi\n", true},
      {"CR", "one\rtwo\r", true},
      {"CR LF", "one\r\ntwo\r\n", true},
      {"mixed", "a\nb\r\nc\rd\n\ne\r\nf", true},
      // One break to some controls, two to others, a space to Wine's.
      {"CR CR LF", "a\r\r\nb", false},
      {"the mark", "\xEF\xBB\xBFmarked\n", true},
      {"beyond the first plane", "\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E\n", true},
      {"combining marks", "e\xCC\x81 a\xCC\x8A\n", true},
      {"no-break space", "a\xC2\xA0" "b\n", true},
      {"line separator", "a\xE2\x80\xA8" "b\n", false},
      {"paragraph separator", "a\xE2\x80\xA9" "b\n", false},
      {"next line", "a\xC2\x85" "b\n", false},
      {"U+FEFF inside", "a\xEF\xBB\xBF" "b\n", false},
      {"object replacement", "a\xEF\xBF\xBC" "b\n", false},
      {"form feed and vertical tab", "a\x0C" "b\x0B" "c\n", false},
      {"right-to-left marks", "\xE2\x80\x8F\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\xE2\x80\x8E\n", false},
      {"other control characters", "a\x01\x1B\x7F" "b\n", false},
      {"UTF-16 LE with its mark", std::string("\xFF\xFEk\0=\0\xE9\0\r\0\n\0", 12), true},
      {"UTF-16 BE with its mark", std::string("\xFE\xFF\0k\0\n\x20\xAC", 8), true},
      {"UTF-16 LE without a mark", std::string("a\0\n\0b\0", 6), true},
      {"Windows-1252", "caf\xE9 \x80 \x96\r\n", true},
      {"the bytes Windows-1252 leaves undefined", "\x81\x8D\x8F\x90\x9D\n", false},
  };
  OpenEditorWindow();
  const Charset& legacy = Windows1252();
  for (const auto& c : cases) {
    const DecodedNote file = DecodeNoteFile(c.bytes, legacy);
    ASSERT_TRUE(file.whole) << c.name;
    toolkit().SetControlText(0, kEditor, file.text);
    const Text shown = toolkit().ControlText(0, kEditor);
    const bool held = ShownMatchesFile(c.bytes, shown, legacy);
    EXPECT_TRUE(held || !c.mustHold) << c.name << ": " << TextToUtf8(shown);
    if (!held) continue;
    EXPECT_EQ(EncodeEditedNote(c.bytes, shown, shown, legacy), c.bytes) << c.name;
    // A character typed at the start: the mark, then "#", then the rest as
    // it was.
    toolkit().SetSelection(0, kEditor, 0, 0);
    toolkit().ReplaceSelection(0, kEditor, u"#");
    Text now = toolkit().ControlText(0, kEditor);
    auto encoded = [&](TextView text) { return *EncodeText(file.encoding, legacy, text); };
    std::string expected = c.bytes;
    expected.insert(file.markSize, encoded(u"#"));
    EXPECT_EQ(EncodeEditedNote(c.bytes, shown, now, legacy), expected) << c.name;
    // Then a line at the end, after a break in the file's style.
    toolkit().MoveCaretToEnd(0, kEditor);
    toolkit().ReplaceSelection(0, kEditor, u"\r\n!");
    const std::optional<std::string> saved =
        EncodeEditedNote(expected, now, toolkit().ControlText(0, kEditor), legacy);
    ASSERT_TRUE(saved.has_value()) << c.name;
    EXPECT_EQ(saved->substr(0, expected.size()), expected) << c.name;
    const std::string added = saved->substr(std::min(saved->size(), expected.size()));
    EXPECT_TRUE(added == encoded(u"\n!") || added == encoded(u"\r\n!") || added == encoded(u"\r!"))
        << c.name << ": " << added;
  }
}

TEST_P(ToolkitContract, ReplacingTheSelectionRaisesTheChangeAndLeavesTheCaretAfterIt) {
  OpenEditorWindow();
  std::vector<Event>& controlEvents = Record(kControlEvent);
  toolkit().SetControlText(0, kEditor, u"hello world");
  EXPECT_TRUE(controlEvents.empty()) << "setting the whole text is no change";

  toolkit().SetSelection(0, kEditor, 6, 11);
  toolkit().ReplaceSelection(0, kEditor, u"there");
  ASSERT_EQ(controlEvents.size(), 1u);  // raised before the call returned
  EXPECT_EQ(controlEvents[0], kEditorChanged);
  toolkit().ReplaceSelection(0, kEditor, u"!");
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"hello there!");

  // The caret to the end, wherever it was.
  toolkit().SetSelection(0, kEditor, 0, 0);
  toolkit().MoveCaretToEnd(0, kEditor);
  toolkit().ReplaceSelection(0, kEditor, u"\r\nsecond");
  // An inserted CR LF is one position: the caret is right after "second".
  toolkit().ReplaceSelection(0, kEditor, u" line");
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"hello there!\r\nsecond line");
  EXPECT_EQ(controlEvents.size(), 4u);

  // Into an empty editor, and at the start again after the text is replaced.
  toolkit().SetControlText(0, kEditor, u"");
  toolkit().ReplaceSelection(0, kEditor, u"a\r\nb");
  toolkit().ReplaceSelection(0, kEditor, u"c");
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"a\r\nbc");
  toolkit().SetControlText(0, kEditor, u"tail");
  toolkit().ReplaceSelection(0, kEditor, u"head ");
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"head tail");
  for (const Event& event : controlEvents) EXPECT_EQ(event, kEditorChanged);
  EXPECT_EQ(controlEvents.size(), 7u);
}

// The user's paste keys put the clipboard's text, as plain text with the
// editor's line breaks, in place of the selection or at the caret, and the
// caret after it. Whatever else the note holds stays; a clipboard without
// text changes nothing.
TEST_P(ToolkitContract, APasteReplacesTheSelectionWithTheClipboardsText) {
  using Clip = Backend::Clip;
  const KeyValue shiftInsert = kShiftKey | kKeyInsert;
  const struct {
    const char* name;
    Text before;
    int start, end;  // the selection; -1, -1 the caret at the end
    Clip clip;
    Text clipped;
    KeyValue key;
    Text after;
    Text typedAfter;  // once "|" is typed then
  } cases[] = {
      {"Ctrl+V at the end", u"Shopping list\r\n- milk\r\n- bread\r\n", -1, -1, Clip::Text, u"Shopping list",
       Ctrl('V'), u"Shopping list\r\n- milk\r\n- bread\r\nShopping list",
       u"Shopping list\r\n- milk\r\n- bread\r\nShopping list|"},
      {"Ctrl+V at the start", u"tail", 0, 0, Clip::Text, u"head ", Ctrl('V'), u"head tail", u"head |tail"},
      {"Shift+Insert over a selection", u"one two three", 4, 7, Clip::Text, u"2", shiftInsert, u"one 2 three",
       u"one 2| three"},
      {"over a selection across lines", u"a\r\nb\r\nc", 1, 3, Clip::Text, u"-", Ctrl('V'), u"a-\r\nc", u"a-|\r\nc"},
      {"lines of every break", u"ab", 1, 1, Clip::Text, u"x\r\ny\nz\rw", Ctrl('V'), u"ax\r\ny\r\nz\r\nwb",
       u"ax\r\ny\r\nz\r\nw|b"},
      {"beyond the first plane", u"", 0, 0, Clip::Text, u"\u2713 \U0001F600", shiftInsert, u"\u2713 \U0001F600",
       u"\u2713 \U0001F600|"},
      {"an empty clipboard", u"kept", 1, 3, Clip::Nothing, {}, Ctrl('V'), u"kept", u"k|t"},
      {"empty text", u"kept", 1, 3, Clip::Text, u"", Ctrl('V'), u"kept", u"k|t"},
      {"a picture and no text", u"kept", 1, 3, Clip::Picture, {}, shiftInsert, u"kept", u"k|t"},
  };
  OpenEditorWindow();
  backend().Activate(0);
  toolkit().FocusControl(0, kEditor);
  std::vector<Event>& changes = Record(kControlEvent);
  for (const auto& c : cases) {
    toolkit().SetControlText(0, kEditor, c.before);
    if (c.start < 0) {
      toolkit().MoveCaretToEnd(0, kEditor);
    } else {
      toolkit().SetSelection(0, kEditor, c.start, c.end);
    }
    backend().SetClipboard(c.clip, c.clipped);
    changes.clear();
    backend().PressKey(c.key);
    EXPECT_EQ(toolkit().ControlText(0, kEditor), c.after) << c.name;
    EXPECT_EQ(changes.empty(), c.after == c.before) << c.name << ": a change is raised when the text changed";
    toolkit().ReplaceSelection(0, kEditor, u"|");
    EXPECT_EQ(toolkit().ControlText(0, kEditor), c.typedAfter) << c.name;
  }
}

// A tick, a date or a paste is one step of the editor's undo, and the steps
// before it stay: Ctrl+Z takes it back alone, then the typing before it;
// the text the program set is no step.
TEST_P(ToolkitContract, ATickADateOrAPasteIsOneUndoableStepAfterTheTyping) {
  const struct {
    const char* name;
    int start, end;  // selected after the typing; -1, -1 leaves the caret
    Text inserted;
    bool pasted;  // by the user's Ctrl+V, not by ReplaceSelection
    Text after;
  } cases[] = {
      {"a tick", -1, -1, u"\u2713 ", false, u"note ab\u2713 "},
      {"a date over a selection", 5, 6, u"2024-05-06", false, u"note 2024-05-06b"},
      {"lines", -1, -1, u"x\r\ny", false, u"note abx\r\ny"},
      {"a paste", -1, -1, u"pasted\r\nline", true, u"note abpasted\r\nline"},
  };
  OpenEditorWindow();
  backend().Activate(0);
  toolkit().FocusControl(0, kEditor);
  for (const auto& c : cases) {
    toolkit().SetControlText(0, kEditor, u"note ");
    toolkit().MoveCaretToEnd(0, kEditor);
    backend().Type(u"ab");
    ASSERT_EQ(toolkit().ControlText(0, kEditor), u"note ab") << c.name;
    if (c.start != -1) toolkit().SetSelection(0, kEditor, c.start, c.end);
    if (c.pasted) {
      backend().SetClipboard(Backend::Clip::Text, c.inserted);
      backend().PressKey(Ctrl('V'));
    } else {
      toolkit().ReplaceSelection(0, kEditor, c.inserted);
    }
    EXPECT_EQ(toolkit().ControlText(0, kEditor), c.after) << c.name;
    backend().PressKey(Ctrl('Z'));
    EXPECT_EQ(toolkit().ControlText(0, kEditor), u"note ab") << c.name << ": the insertion alone is taken back";
    // The typing, in as many steps as the control makes of it.
    for (int key = 0; key < 2 && toolkit().ControlText(0, kEditor) != u"note "; ++key) {
      backend().PressKey(Ctrl('Z'));
    }
    EXPECT_EQ(toolkit().ControlText(0, kEditor), u"note ") << c.name << ": the typing before it is taken back";
    backend().PressKey(Ctrl('Z'));
    EXPECT_EQ(toolkit().ControlText(0, kEditor), u"note ") << c.name << ": the text set is no step";
  }
}

// Another version of the note merged into the user's text: one step of the
// editor's undo after the typing, no change of the note, the selection
// where the program puts it.
TEST_P(ToolkitContract, AMergedVersionIsOneUndoableStepAndNoChange) {
  OpenEditorWindow();
  backend().Activate(0);
  toolkit().FocusControl(0, kEditor);
  toolkit().SetControlText(0, kEditor, u"one\r\ntwo\r\nthree");
  toolkit().MoveCaretToEnd(0, kEditor);
  std::vector<Event>& changes = Record(kControlEvent);
  backend().Type(u"x");
  EXPECT_TRUE(backend().RunUntil([&] { return !changes.empty(); })) << "typing is a change";
  EXPECT_EQ(toolkit().Selection(0, kEditor), (EditorSelection{14, 14}));
  toolkit().SetSelection(0, kEditor, 5, 7);
  EXPECT_EQ(toolkit().Selection(0, kEditor), (EditorSelection{5, 7}));
  changes.clear();
  toolkit().MergeText(0, kEditor, 0, 3, u"ONE\r\nnew", {9, 11});
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"ONE\r\nnew\r\ntwo\r\nthreex");
  EXPECT_EQ(toolkit().ControlTextLength(0, kEditor), 21);
  EXPECT_EQ(toolkit().Selection(0, kEditor), (EditorSelection{9, 11}));
  // (Wine's rich edit reports the repaint, EN_UPDATE, which is no change.)
  EXPECT_EQ(std::count(changes.begin(), changes.end(), kEditorChanged), 0) << "the merge is no change of the user's";
  backend().PressKey(Ctrl('Z'));
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"one\r\ntwo\r\nthreex") << "the merge alone is taken back";
  for (int key = 0; key < 2 && toolkit().ControlText(0, kEditor) != u"one\r\ntwo\r\nthree"; ++key) {
    backend().PressKey(Ctrl('Z'));
  }
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"one\r\ntwo\r\nthree") << "then the typing";
}

TEST_P(ToolkitContract, FindTextSearchesForwardFromAStartIgnoringCase) {
  OpenEditorWindow();
  // Positions 0-9, a break at 10, 11-21, a break at 22, 23-27.
  const Text lines = u"Alpha beta\r\nALPHA gamma\r\nalpha";
  const Text letters = u"Gr\u00FC\u00DFe \u00DCber \u0401\u043B\u043A\u0430";
  const struct {
    Text text;
    int start;
    Text needle;
    int position;
  } cases[] = {
      {lines, 0, u"alpha", 0},
      {lines, 1, u"alpha", 11},
      {lines, 11, u"alpha", 11},
      {lines, 12, u"ALPHA", 23},
      {lines, 24, u"alpha", -1},
      {lines, 0, u"GAMMA", 17},
      {lines, 0, u"a g", 15},
      {lines, 0, u"delta", -1},
      {lines, 7, u"beta", -1},
      // A line break in the search text is a CR, as the find window gives it.
      {lines, 0, u"beta\rALPHA", 6},
      {lines, 0, u"a\ra", 9},
      {lines, 10, u"a\ra", 21},
      // Nothing to find, and starts at and past the end.
      {lines, 0, u"", -1},
      {lines, 28, u"alpha", -1},
      {lines, 40, u"alpha", -1},
      // Beyond ASCII, in the same letter case (how case is ignored there
      // differs between versions of the control).
      {letters, 0, u"\u00DCber", 6},
      {letters, 0, u"\u0401\u043B\u043A\u0430", 11},
      {letters, 1, u"r\u00FC\u00DF", 1},
  };
  for (const auto& c : cases) {
    toolkit().SetControlText(0, kEditor, c.text);
    EXPECT_EQ(toolkit().FindText(0, kEditor, c.start, c.needle), c.position)
        << TextToUtf8(c.needle) << " from " << c.start;
    EXPECT_EQ(toolkit().ControlText(0, kEditor), c.text) << "searching changes nothing";
  }
}

TEST_P(ToolkitContract, TextOfOtherControlsRoundTrips) {
  OpenWindow(0);
  const struct {
    ControlKind kind;
    int number;
    Text text;
  } cases[] = {
      {ControlKind::StaticText, 20, u"Find &what:"},
      {ControlKind::Input, 21, u"s\u00FC\u00DFe Wurst"},
      {ControlKind::Button, 22, u"Find"},
  };
  for (const auto& c : cases) {
    toolkit().CreateControl({0, c.number, c.kind, 10, 10, 120, 20, c.text});
    EXPECT_EQ(toolkit().ControlText(0, c.number), c.text);
    toolkit().SetControlText(0, c.number, c.text + u" 2");
    EXPECT_EQ(toolkit().ControlText(0, c.number), c.text + u" 2");
  }
}

TEST_P(ToolkitContract, EditorColourHoldsForAllTextAndTextEnteredLater) {
  OpenEditorWindow();
  EXPECT_TRUE(backend().IsPlainText(0, kEditor));
  toolkit().SetControlText(0, kEditor, u"before");
  std::vector<Event>& controlEvents = Record(kControlEvent);
  toolkit().SetEditorBackground(0, kEditor, 0x202020);
  toolkit().SetEditorTextColour(0, kEditor, 0x3050F0);
  EXPECT_EQ(backend().TextColour(0, kEditor), 0x3050F0u);
  EXPECT_TRUE(controlEvents.empty()) << "a colour is no change of the text";
  toolkit().SetControlText(0, kEditor, u"loaded\r\nnote");
  toolkit().MoveCaretToEnd(0, kEditor);
  toolkit().ReplaceSelection(0, kEditor, u"\r\ntyped");
  EXPECT_EQ(backend().TextColour(0, kEditor), 0x3050F0u);
}

TEST_P(ToolkitContract, PlainTextModeTakesHoldOverTextAlreadyThere) {
  OpenWindow(0);
  toolkit().CreateControl({0, kEditor, ControlKind::Editor, 0, 0, 480, 320, u"first\r\nsecond"});
  toolkit().SetPlainTextMode(0, kEditor);
  EXPECT_TRUE(backend().IsPlainText(0, kEditor));
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"first\r\nsecond");
}

TEST_P(ToolkitContract, SetInnerSizeRaisesTheSizeEventAndKeepsThePosition) {
  OpenEditorWindow();
  const WindowGeometry opened = toolkit().Geometry(0);
  EXPECT_EQ(opened.innerWidth, 480);
  EXPECT_EQ(opened.innerHeight, 320);
  EXPECT_EQ(toolkit().NormalGeometry(0), opened);
  std::vector<Event>& sizes = Record(kSizeEvent);

  toolkit().SetInnerSize(0, 520, 340);
  ASSERT_FALSE(sizes.empty()) << "raised before the call returned";
  EXPECT_EQ(sizes.back(), (Event{kSizeEvent, 0, 0, 0}));
  WindowGeometry expected = opened;
  expected.innerWidth = 520;
  expected.innerHeight = 340;
  EXPECT_EQ(toolkit().Geometry(0), expected);
  EXPECT_EQ(toolkit().NormalGeometry(0), expected);

  // The nudge that settles the layout: down by one and back.
  const std::size_t before = sizes.size();
  toolkit().SetInnerSize(0, 519, 339);
  const WindowGeometry nudged = toolkit().Geometry(0);
  EXPECT_EQ(nudged.innerWidth, 519);
  EXPECT_EQ(nudged.innerHeight, 339);
  toolkit().SetInnerSize(0, nudged.innerWidth + 1, nudged.innerHeight + 1);
  EXPECT_EQ(toolkit().Geometry(0), expected);
  EXPECT_EQ(sizes.size(), before + 2);

  // The same size again still raises the event.
  toolkit().SetInnerSize(0, 520, 340);
  EXPECT_EQ(sizes.size(), before + 3);
}

TEST_P(ToolkitContract, NormalGeometryStaysWhileMaximisedOrMinimised) {
  OpenEditorWindow();
  const WindowGeometry normal = toolkit().Geometry(0);
  std::vector<Event>& sizes = Record(kSizeEvent);

  backend().Maximise(0);
  EXPECT_EQ(toolkit().State(0), WindowState::Maximised);
  EXPECT_EQ(toolkit().NormalGeometry(0), normal);
  EXPECT_GT(toolkit().Geometry(0).innerWidth, normal.innerWidth);
  EXPECT_EQ(sizes.size(), 1u);

  backend().Restore(0);
  EXPECT_EQ(toolkit().State(0), WindowState::Normal);
  EXPECT_EQ(toolkit().Geometry(0), normal);
  EXPECT_EQ(sizes.size(), 2u);

  backend().Minimise(0);
  EXPECT_EQ(toolkit().State(0), WindowState::Minimised);
  EXPECT_EQ(toolkit().NormalGeometry(0), normal);
  EXPECT_EQ(sizes.size(), 2u) << "minimising raises no size event";
}

TEST_P(ToolkitContract, TitleRoundTripsAndUnknownWindowsAreIgnored) {
  OpenWindow(0);
  const Text title = u"2024-05-01 \u2013 Notiz \u00FC\U0001F600";
  toolkit().SetTitle(0, title);
  EXPECT_EQ(toolkit().Title(0), title);
  toolkit().SetTitle(0, TitleOf(0));

  // Numbers that name nothing: every operation does nothing.
  toolkit().SetTitle(9, u"none");
  toolkit().SetInnerSize(9, 10, 10);
  toolkit().ShowWindow(9);
  toolkit().CreateControl({9, kEditor, ControlKind::Editor, 0, 0, 10, 10, u"x"});
  toolkit().ReplaceSelection(0, 99, u"x");
  toolkit().SetControlText(0, 99, u"x");
  EXPECT_EQ(toolkit().Title(9), u"");
  EXPECT_FALSE(toolkit().IsWindowVisible(9));
  EXPECT_EQ(toolkit().Geometry(9), WindowGeometry{});
  EXPECT_EQ(toolkit().ControlText(9, kEditor), u"");
  EXPECT_EQ(toolkit().ControlText(0, 99), u"");
  EXPECT_EQ(toolkit().FindText(0, 99, 0, u"x"), -1);
  EXPECT_TRUE(toolkit().Events().QueueEmpty());
}

// The program's record of the title changes at once; the window system
// hears of it only after the window has painted, within a frame, so that a
// typed character is never held up by the caption. Titles set in quick
// succession end in the last one, and one set back in time is never shown.
TEST_P(ToolkitContract, ANewTitleReachesTheWindowSystemAfterThePaint) {
  OpenEditorWindow(0);
  backend().Paint(0, kEditor);
  const Text typed = u"Orvel - a.txt* [1 ch] ", more = u"Orvel - a.txt* [2 ch] ";
  toolkit().SetTitle(0, typed);
  toolkit().SetTitle(0, more);
  EXPECT_EQ(toolkit().Title(0), more);
  EXPECT_TRUE(backend().ShowsTitle(TitleOf(0))) << "SetTitle itself leaves the window system's title alone";
  toolkit().ReplaceSelection(0, kEditor, u"x");  // the editor paints it in the loop
  EXPECT_TRUE(backend().RunUntil([&] { return backend().ShowsTitle(more); }));
  EXPECT_FALSE(backend().ShowsTitle(typed));
  EXPECT_EQ(toolkit().Title(0), more);

  // Set and set back before the window system heard of it: nothing to show.
  toolkit().SetTitle(0, typed);
  toolkit().SetTitle(0, more);
  EXPECT_TRUE(backend().RunUntil([&] { return backend().ShowsTitle(more); }));
  // A window shown with its title, and a title for a window that is hidden.
  toolkit().SetTitle(0, TitleOf(0));
  toolkit().HideWindow(0);
  toolkit().SetTitle(0, typed);
  toolkit().ShowWindow(0);
  EXPECT_TRUE(backend().RunUntil([&] { return backend().ShowsTitle(typed); }));
  toolkit().SetTitle(0, TitleOf(0));
  EXPECT_TRUE(backend().RunUntil([&] { return backend().ShowsTitle(TitleOf(0)); }));

  // A window not on the screen has no frame to hold up: at once.
  OpenWindow(1, /*visible=*/false);
  toolkit().SetTitle(1, typed);
  toolkit().ShowWindow(1);
  EXPECT_TRUE(backend().ShowsTitle(typed));
}

// As the program builds its window: hidden, the editor made to fill it, then
// shown. The window itself may never paint (its editor covers every pixel),
// yet once it is on the screen a new title waits for the paint all the same.
TEST_P(ToolkitContract, ANewTitleWaitsInAWindowItsEditorFills) {
  OpenWindow(0, /*visible=*/false);
  toolkit().CreateControl({0, kEditor, ControlKind::Editor, 0, 0, 480, 320, {}});
  toolkit().SetPlainTextMode(0, kEditor);
  toolkit().ShowWindow(0);
  backend().Paint(0, kEditor);  // and the loop below does the rest
  std::vector<Event>& ticks = Record(kTimerEvent);
  toolkit().StartTimer(0, 3, 20);
  ASSERT_TRUE(backend().RunUntil([&] { return !ticks.empty(); }));

  const Text typed = u"Orvel - a.txt* [1 ch] ";
  toolkit().ReplaceSelection(0, kEditor, u"x");
  toolkit().SetTitle(0, typed);
  EXPECT_TRUE(backend().ShowsTitle(TitleOf(0))) << "not before the editor has painted the change";
  EXPECT_TRUE(backend().RunUntil([&] { return backend().ShowsTitle(typed); }));
}

// The length counted by the control is that of its whole text, through
// every kind of change: whole texts, insertions and deletions across
// lines, keys typed and taken back by the control's own undo.
TEST_P(ToolkitContract, TheCountedLengthIsThatOfTheWholeText) {
  OpenEditorWindow(0);
  toolkit().CreateControl({0, kInput, ControlKind::Input, 0, 0, 100, 20, u"field"});
  const auto same = [&](const std::string& after) {
    EXPECT_EQ(toolkit().ControlTextLength(0, kEditor), static_cast<int>(toolkit().ControlText(0, kEditor).size()))
        << after;
  };
  same("nothing");
  for (const Text& whole : {Text(u"one line"), Text(u"ab\r\ncd"), Text(u"ab\ncd\re"), Text(u"\r\n\r\nend"),
                            Text(u"last\r\n"), Text(u"a\U0001F600b\r\nc"), Text(u"")}) {
    toolkit().SetControlText(0, kEditor, whole);
    same("the whole text " + TextToUtf8(whole));
  }
  toolkit().SetControlText(0, kEditor, u"first\r\nsecond");
  toolkit().ReloadText(0, kEditor, u"first\r\nsecond\r\nthird\r\n");
  same("a new version");
  toolkit().MoveCaretToEnd(0, kEditor);
  toolkit().ReplaceSelection(0, kEditor, u"pasted\r\nlines\nof\rtext \u2713 \U0001F600");
  same("an insertion of lines");
  toolkit().SetSelection(0, kEditor, 3, 20);
  toolkit().ReplaceSelection(0, kEditor, u"");
  same("a deletion across lines");
  toolkit().SetSelection(0, kEditor, 2, 9);
  toolkit().ReplaceSelection(0, kEditor, u"\r\n");
  same("lines replaced by a break");
  backend().Activate(0);
  toolkit().FocusControl(0, kEditor);
  toolkit().MoveCaretToEnd(0, kEditor);
  backend().Type(u"ab");
  backend().PressKey(kKeyReturn);
  backend().Type(u"c");
  same("keys typed");
  backend().PressKey(Ctrl('Z'));
  same("a key taken back");
  backend().PressKey(Ctrl('Z'));
  same("more taken back");
  EXPECT_EQ(toolkit().ControlTextLength(0, kInput), 5);
  EXPECT_EQ(toolkit().ControlTextLength(0, 99), 0);
  EXPECT_EQ(toolkit().ControlTextLength(9, kEditor), 0);
}

// Keys typed before the close request reach the editor before the close
// event does, so the last save holds them, however quickly the request
// came after them.
TEST_P(ToolkitContract, KeysTypedBeforeACloseRequestReachTheEditorFirst) {
  OpenEditorWindow();
  backend().Activate(0);
  toolkit().FocusControl(0, kEditor);
  std::optional<Text> atClose;
  toolkit().Events().Bind({kCloseEvent, 0}, [&] { atClose = toolkit().ControlText(0, kEditor); });
  const Text letters = u"typedbeforetheclosecame";
  backend().TypeThenRequestClose(letters, 0);
  ASSERT_TRUE(backend().RunUntil([&] { return atClose.has_value(); }));
  EXPECT_EQ(*atClose, letters);
}

TEST_P(ToolkitContract, ShowHideAndCloseWindows) {
  OpenWindow(0);
  OpenWindow(1, /*visible=*/false);
  EXPECT_TRUE(toolkit().IsWindowVisible(0));
  EXPECT_FALSE(toolkit().IsWindowVisible(1));
  toolkit().ShowWindow(1);
  EXPECT_TRUE(toolkit().IsWindowVisible(1));
  toolkit().HideWindow(1);
  EXPECT_FALSE(toolkit().IsWindowVisible(1));

  // A close request is only an event: the window stays.
  std::vector<Event>& closes = Record(kCloseEvent);
  backend().RequestClose(0);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0], (Event{kCloseEvent, 0, 0, 0}));
  EXPECT_TRUE(toolkit().IsWindowVisible(0));
  EXPECT_EQ(toolkit().Title(0), TitleOf(0));

  // Closing destroys the window and its timers; the number is free again.
  std::vector<Event>& ticks = Record(kTimerEvent);
  toolkit().StartTimer(1, 4, 10);
  toolkit().StartTimer(0, 5, 30);
  toolkit().CloseWindow(1);
  EXPECT_EQ(toolkit().Title(1), u"");
  EXPECT_FALSE(toolkit().IsWindowVisible(1));
  ASSERT_TRUE(backend().RunUntil([&] { return ticks.size() >= 3; }));
  for (const Event& tick : ticks) EXPECT_EQ(tick, (Event{kTimerEvent, 0, 5, 0}));
  OpenWindow(1);
  EXPECT_EQ(toolkit().Title(1), TitleOf(1));
}

TEST_P(ToolkitContract, TimersDeliverTimerEvents) {
  OpenEditorWindow();
  std::vector<Event>& ticks = Record(kTimerEvent);
  toolkit().StartTimer(0, 7, 15);
  EXPECT_TRUE(ticks.empty());
  ASSERT_TRUE(backend().RunUntil([&] { return ticks.size() >= 3; }));
  for (const Event& tick : ticks) EXPECT_EQ(tick, (Event{kTimerEvent, 0, 7, 0}));
}

// A stopped timer stays quiet while another one goes on; stopping one that
// does not run, or in a window that is not there, changes nothing.
TEST_P(ToolkitContract, AStoppedTimerDeliversNoMoreEvents) {
  OpenEditorWindow();
  std::vector<Event>& ticks = Record(kTimerEvent);
  toolkit().StartTimer(0, 6, 10);
  toolkit().StartTimer(0, 8, 25);
  ASSERT_TRUE(backend().RunUntil([&] { return !ticks.empty(); }));
  toolkit().StopTimer(0, 6);
  toolkit().StopTimer(0, 9);
  toolkit().StopTimer(5, 6);
  ticks.clear();
  ASSERT_TRUE(backend().RunUntil([&] { return ticks.size() >= 3; }));
  for (const Event& tick : ticks) EXPECT_EQ(tick, (Event{kTimerEvent, 0, 8, 0}));
  toolkit().StartTimer(0, 6, 10);
  ASSERT_TRUE(backend().RunUntil([&] { return std::count(ticks.begin(), ticks.end(), Event{kTimerEvent, 0, 6, 0}) > 0; }));
}

TEST_P(ToolkitContract, MessageBoxDisablesTheProgramAndKeepsTimersRunning) {
  OpenEditorWindow(0);
  OpenWindow(1);
  OpenWindow(2, /*visible=*/false);
  toolkit().SetTopmost(1, true);
  EXPECT_TRUE(backend().IsTopmost(1));

  struct Seen {
    bool enabled0, enabled1, enabled2, topmost1;
  };
  std::vector<Seen> seen;
  bool closed = false;
  toolkit().Events().Bind({kTimerEvent, 0, 3}, [&] {
    if (closed) return;
    seen.push_back({backend().IsEnabled(0), backend().IsEnabled(1), backend().IsEnabled(2),
                    backend().IsTopmost(1)});
    if (seen.size() == 3) closed = backend().CloseMessageBox();
  });
  toolkit().StartTimer(0, 3, 20);
  toolkit().ShowMessageBox(u"Orvel", u"Timers keep running.", BoxIcon::Information);

  EXPECT_TRUE(closed);
  ASSERT_GE(seen.size(), 3u);
  for (const Seen& s : seen) {
    EXPECT_FALSE(s.enabled0);
    EXPECT_FALSE(s.enabled1);
    EXPECT_TRUE(s.enabled2) << "a hidden window is left alone";
    EXPECT_FALSE(s.topmost1) << "nothing stays above the box";
  }
  EXPECT_TRUE(backend().IsEnabled(0));
  EXPECT_TRUE(backend().IsEnabled(1));
  EXPECT_TRUE(backend().IsEnabled(2));
  EXPECT_TRUE(backend().IsTopmost(1));
}

TEST_P(ToolkitContract, OpenDialogGivesThePathOrNothing) {
  OpenEditorWindow();
#if defined(ORVEL_TOOLKIT_QT)
  const Text path = FromQString(QDir::tempPath() + QStringLiteral("/orvel-contract-new-note.txt"));
#elif defined(ORVEL_TOOLKIT_WIN32)
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  Text path = Text(folder, folder + wcslen(folder));
  if (!path.empty() && path.back() != u'\\') path += u'\\';
  path += u"orvel-contract-new-note.txt";  // the file need not exist
#else
  const Text path = u"C:\\notes\\new note.txt";
#endif
  const OpenDialogSpec wanted{u"Open a note", u"Notes ", u" *.txt;*.orv "};
  backend().AnswerNextOpenDialog(path);
  EXPECT_EQ(toolkit().ShowOpenDialog(wanted), path);
  backend().AnswerNextOpenDialog(std::nullopt);
  EXPECT_EQ(toolkit().ShowOpenDialog(wanted), u"");
  EXPECT_TRUE(backend().IsEnabled(0));
}

TEST_P(ToolkitContract, DroppedFilesRaiseADropEventWithTheirPathsInOrder) {
  OpenEditorWindow();
  EXPECT_FALSE(backend().DropFiles(0, kEditor, {NativePath(u"C:\\notes\\early.txt")})) << "not yet taking drops";
  toolkit().EnableFileDrops(0, kEditor);
  std::vector<Text> during;
  std::vector<Event>& drops = Record(kDropEvent);
  toolkit().Events().Bind({kDropEvent}, [&] { during = toolkit().DroppedFiles(); });

  const std::vector<Text> paths = {NativePath(u"C:\\notes\\b.txt"), NativePath(u"C:\\notes\\a folder\\a.txt"),
                                   NativePath(u"D:\\\u00FC.orv")};
  ASSERT_TRUE(backend().DropFiles(0, kEditor, paths));
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(drops[0], (Event{kDropEvent, 0, kEditor, 0}));
  EXPECT_EQ(during, paths);
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"") << "a drop of files inserts nothing";
}

TEST_P(ToolkitContract, SessionEndCallsTheHandlerOnce) {
  OpenEditorWindow(0);
  OpenWindow(1, /*visible=*/false);
  int calls = 0;
  toolkit().OnSessionEnd([&] { ++calls; });
  std::vector<Event>& closes = Record(kCloseEvent);
  backend().EndSession({0, 1});
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(closes.empty()) << "no close request at session end";
}

TEST_P(ToolkitContract, ActivationGivesTheFocusBackToTheControlThatHadIt) {
  OpenEditorWindow(0);
  toolkit().CreateControl({0, kInput, ControlKind::Input, 0, 0, 100, 20, {}});
  OpenEditorWindow(1);
  EXPECT_TRUE(backend().IsActive(1));
  // Focusing a control of a window in the background does not activate it.
  toolkit().FocusControl(0, kInput);
  EXPECT_TRUE(backend().IsActive(1));
  toolkit().ActivateWindow(0);
  EXPECT_TRUE(backend().IsActive(0));
  EXPECT_EQ(backend().FocusedControl(0), kInput) << "kept for the activation";
  // Away and back: the control that had the focus gets it again.
  toolkit().ActivateWindow(1);
  toolkit().FocusControl(1, kEditor);
  toolkit().ActivateWindow(0);
  EXPECT_EQ(backend().FocusedControl(0), kInput);
}

TEST_P(ToolkitContract, BecomingTheActiveWindowRaisesAnActivateEvent) {
  OpenEditorWindow(0);
  OpenEditorWindow(1);
  std::vector<Event>& activations = Record(kActivateEvent);
  const auto activated = [&](int window) {
    return std::find(activations.begin(), activations.end(), Event{kActivateEvent, window, 0, 0}) != activations.end();
  };
  toolkit().ActivateWindow(0);
  ASSERT_TRUE(backend().RunUntil([&] { return activated(0); }));
  toolkit().ActivateWindow(1);
  ASSERT_TRUE(backend().RunUntil([&] { return activated(1); }));
}

TEST_P(ToolkitContract, AShortcutAnswersItsExactKeyInTheActiveWindowOnly) {
  OpenEditorWindow(0);
  OpenWindow(kToolWindow);
  toolkit().AddShortcut(0, Ctrl('K'), 95);
  toolkit().AddShortcut(0, 'Q', 99);  // a plain letter: it would be typed but for the table
  toolkit().AddShortcut(0, kAltKey | 'J', 91);
  toolkit().AddShortcut(0, kCtrlKey | kShiftKey | kKeyF5, 92);
  toolkit().AddShortcut(kToolWindow, Ctrl('K'), 96);
  toolkit().AddShortcut(kToolWindow, kKeyF5, 97);
  backend().Activate(0);
  toolkit().FocusControl(0, kEditor);
  ASSERT_TRUE(backend().IsActive(0));
  std::vector<Event>& commands = Record(kCommandEvent);

  const struct {
    int active;
    KeyValue key;
    std::vector<Event> raised;
  } cases[] = {
      {0, Ctrl('K'), {Command(0, 95)}},
      {0, 'Q', {Command(0, 99)}},
      // Other modifiers are other keys.
      {0, kCtrlKey | kShiftKey | 'K', {}},
      {0, kAltKey | 'K', {}},
      {0, kShiftKey | 'Q', {}},
      {0, kAltKey | 'J', {Command(0, 91)}},
      {0, kCtrlKey | 'J', {}},
      {0, kCtrlKey | kShiftKey | kKeyF5, {Command(0, 92)}},
      {0, kShiftKey | kKeyF5, {}},
      {0, kCtrlKey | kAltKey | kKeyF5, {}},
      // The other window's keys do nothing here...
      {0, kKeyF5, {}},
      // ...and answer with its own commands where it is active.
      {kToolWindow, Ctrl('K'), {Command(kToolWindow, 96)}},
      {kToolWindow, kKeyF5, {Command(kToolWindow, 97)}},
      {kToolWindow, 'Q', {}},
      {0, Ctrl('K'), {Command(0, 95)}},
  };
  for (const auto& c : cases) {
    backend().Activate(c.active);
    commands.clear();
    backend().PressKey(c.key);
    EXPECT_EQ(commands, c.raised) << "key " << std::hex << c.key << " in window " << std::dec << c.active;
  }
  // The shortcuts typed nothing (a shifted Q may have typed its letter).
  backend().Activate(0);
  const Text typed = toolkit().ControlText(0, kEditor);
  EXPECT_EQ(typed.find_first_of(u"qkj\x0A\x0B\x11"), Text::npos) << TextToUtf8(typed);

  // Keys that are no shortcut reach the editor.
  toolkit().SetControlText(0, kEditor, u"");
  commands.clear();
  backend().Type(u"wow");
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"wow");
  EXPECT_TRUE(commands.empty());
}

TEST_P(ToolkitContract, AddingAKeyAgainGivesItTheNewCommandOnly) {
  OpenEditorWindow(0);
  backend().Activate(0);
  toolkit().FocusControl(0, kEditor);
  toolkit().AddShortcut(0, Ctrl('K'), 95);
  toolkit().AddShortcut(0, kKeyF5, 96);
  toolkit().AddShortcut(0, Ctrl('K'), 98);
  std::vector<Event>& commands = Record(kCommandEvent);
  backend().PressKey(Ctrl('K'));
  backend().PressKey(kKeyF5);
  EXPECT_EQ(commands, (std::vector<Event>{Command(0, 98), Command(0, 96)}));
}

TEST_P(ToolkitContract, TabIsTypedIntoTheEditorAndShiftTabLeavesIt) {
  OpenEditorWindow(0);
  toolkit().CreateControl({0, kInput, ControlKind::Input, 0, 0, 100, 20, {}});
  toolkit().AddShortcut(0, Ctrl('K'), 95);
  backend().Activate(0);
  toolkit().FocusControl(0, kEditor);
  std::vector<Event>& changes = Record(kControlEvent);
  backend().PressKey(kKeyTab);
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"\t");
  EXPECT_EQ(std::count(changes.begin(), changes.end(), kEditorChanged), 1);
  EXPECT_EQ(backend().FocusedControl(0), kEditor);
  // Backward from the first control round to the last.
  backend().PressKey(kShiftKey | kKeyTab);
  EXPECT_EQ(backend().FocusedControl(0), kInput);
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"\t");
  // Tab in the field moves on: round to the editor.
  backend().PressKey(kKeyTab);
  EXPECT_EQ(backend().FocusedControl(0), kEditor);
  EXPECT_EQ(toolkit().ControlText(0, kInput), u"");
}

TEST_P(ToolkitContract, TabAndShiftTabMoveTheFocusRoundTheControls) {
  OpenFieldAndButtons();
  toolkit().AddShortcut(kToolWindow, kKeyEscape, 83);
  backend().Activate(kToolWindow);
  toolkit().FocusControl(kToolWindow, kInput);
  ASSERT_EQ(backend().FocusedControl(kToolWindow), kInput);
  std::vector<Event>& commands = Record(kCommandEvent);

  const struct {
    KeyValue key;
    int focused;  // afterwards
  } steps[] = {
      {kKeyTab, kFirstButton},
      {kKeyTab, kSecondButton},
      {kKeyTab, kInput},  // round, past the static text
      {kShiftKey | kKeyTab, kSecondButton},
      {kShiftKey | kKeyTab, kFirstButton},
      {kShiftKey | kKeyTab, kInput},
  };
  for (const auto& step : steps) {
    backend().PressKey(step.key);
    EXPECT_EQ(backend().FocusedControl(kToolWindow), step.focused) << "after key " << std::hex << step.key;
  }
  EXPECT_TRUE(commands.empty()) << "moving the focus is no command of the program";
  EXPECT_EQ(toolkit().ControlText(kToolWindow, kInput), u"");
}

TEST_P(ToolkitContract, TabMovesTheFocusInAWindowWithNoShortcutsOfItsOwn) {
  OpenFieldAndButtons();
  backend().Activate(kToolWindow);
  toolkit().FocusControl(kToolWindow, kInput);
  backend().PressKey(kKeyTab);
  EXPECT_EQ(backend().FocusedControl(kToolWindow), kFirstButton);
  backend().PressKey(kShiftKey | kKeyTab);
  backend().PressKey(kShiftKey | kKeyTab);
  EXPECT_EQ(backend().FocusedControl(kToolWindow), kSecondButton);
}

TEST_P(ToolkitContract, EnterAnswersItsShortcutWhileAButtonHasTheFocus) {
  OpenEditorWindow(0);
  OpenWindow(kToolWindow);
  toolkit().CreateControl({kToolWindow, kInput, ControlKind::Input, 100, 10, 150, 20, {}});
  toolkit().CreateControl({kToolWindow, kFirstButton, ControlKind::Button, 260, 10, 80, 24, u"Next"});
  toolkit().AddShortcut(kToolWindow, kKeyReturn, 86);
  toolkit().AddShortcut(kToolWindow, kKeyEscape, 83);
  backend().Activate(kToolWindow);
  toolkit().FocusControl(kToolWindow, kFirstButton);
  std::vector<Event>& commands = Record(kCommandEvent);
  std::vector<Event>& clicks = Record(kControlEvent);
  backend().PressKey(kKeyReturn);
  backend().PressKey(kKeyEscape);
  EXPECT_EQ(commands, (std::vector<Event>{Command(kToolWindow, 86), Command(kToolWindow, 83)}));
  EXPECT_TRUE(clicks.empty()) << "the button never saw the key";
  EXPECT_EQ(backend().FocusedControl(kToolWindow), kFirstButton);
  // In the main window, where it is no shortcut, Enter breaks the line.
  backend().Activate(0);
  toolkit().FocusControl(0, kEditor);
  backend().PressKey(kKeyReturn);
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"\r\n");
  EXPECT_EQ(commands.size(), 2u);
}

TEST_P(ToolkitContract, WhileABoxIsOpenNoShortcutActsAndNoWindowStaysTopmost) {
  OpenWindow(1);
  OpenEditorWindow(0);
  backend().Activate(0);  // the box's owner; window 1 is only topmost
  toolkit().SetTopmost(1, true);
  toolkit().FocusControl(0, kEditor);
  toolkit().AddShortcut(0, Ctrl('K'), 95);
  toolkit().AddShortcut(1, Ctrl('K'), 96);
  std::vector<Event>& commands = Record(kCommandEvent);

  std::vector<bool> topmostSeen;
  bool closed = false;
  toolkit().Events().Bind({kTimerEvent, 0, 3}, [&] {
    if (closed) return;
    topmostSeen.push_back(backend().IsTopmost(1));
    if (topmostSeen.size() == 1) backend().PressKey(Ctrl('K'));
    if (topmostSeen.size() == 2) backend().PressKey('Q');
    if (topmostSeen.size() == 5) closed = backend().CloseMessageBox();
  });
  toolkit().StartTimer(0, 3, 20);
  toolkit().ShowMessageBox(u"Orvel", u"No shortcut here.", BoxIcon::Information);

  EXPECT_TRUE(closed);
  EXPECT_TRUE(commands.empty());
  ASSERT_GE(topmostSeen.size(), 5u);
  for (bool topmost : topmostSeen) EXPECT_FALSE(topmost) << "nothing stays above the box";
  EXPECT_TRUE(backend().IsTopmost(1));
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"") << "the keys went to the box";
  // Once it is gone the table answers again.
  backend().Activate(0);
  backend().PressKey(Ctrl('K'));
  EXPECT_EQ(commands, std::vector<Event>{Command(0, 95)});
}

TEST_P(ToolkitContract, LayoutQueriesAgreeWithEachOtherAndWithTheText) {
  OpenEditorWindow();
  // Positions: "first line" 0-9, breaks at 10, 17 and 18, "second" 11-16,
  // "last" 19-22.
  toolkit().SetControlText(0, kEditor, u"first line\r\nsecond\r\n\r\nlast");
  const Rect area = toolkit().FormattingRect(0, kEditor);
  EXPECT_GE(area.left, 0);
  EXPECT_GE(area.top, 0);
  EXPECT_LE(area.right, 480);
  EXPECT_LE(area.bottom, 320);
  EXPECT_LT(area.left + 50, area.right);
  EXPECT_LT(area.top + 50, area.bottom);

  for (const int index : {0, 1, 5, 9, 11, 16, 18, 19, 22}) {
    const Point corner = toolkit().PosFromChar(0, kEditor, index);
    EXPECT_EQ(toolkit().CharFromPos(0, kEditor, corner), index) << "at " << corner.x << ", " << corner.y;
    EXPECT_GE(corner.x, area.left) << index;
    EXPECT_GE(corner.y, area.top) << index;
  }
  const Point start = toolkit().PosFromChar(0, kEditor, 0);
  const Point along = toolkit().PosFromChar(0, kEditor, 5);
  const Point below = toolkit().PosFromChar(0, kEditor, 11);
  const Point empty = toolkit().PosFromChar(0, kEditor, 18);
  EXPECT_EQ(along.y, start.y);
  EXPECT_GT(along.x, start.x);
  EXPECT_EQ(below.x, start.x);
  EXPECT_GT(below.y, start.y);
  EXPECT_EQ(empty.x, start.x);
  EXPECT_EQ(empty.y - below.y, below.y - start.y) << "one line height each";
  // The text area's corners give the first character and one past the
  // last line's start.
  EXPECT_EQ(toolkit().CharFromPos(0, kEditor, {area.left, area.top}), 0);
  EXPECT_GE(toolkit().CharFromPos(0, kEditor, {area.right, area.bottom}), 19);

  const struct {
    int first, last;
    Text range;
  } ranges[] = {
      {0, 5, u"first"},
      {6, 13, u"line\rse"},  // a line break is one CR
      {17, 19, u"\r\r"},
      {19, 23, u"last"},
      {19, 40, u"last"},  // what there is up to the end
      {4, 4, u""},
      {5, 2, u""},
  };
  for (const auto& r : ranges) {
    EXPECT_EQ(toolkit().TextRange(0, kEditor, r.first, r.last), r.range) << r.first << " to " << r.last;
  }
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"first line\r\nsecond\r\n\r\nlast") << "asking changes nothing";
}

TEST_P(ToolkitContract, AfterPaintRunsAfterEveryPaintAndThereIsNeverMoreThanOne) {
  OpenEditorWindow();
  toolkit().SetControlText(0, kEditor, u"a1<b>");
  int firstRuns = 0;
  int secondRuns = 0;
  toolkit().SetAfterPaint(0, kEditor, [&](PaintCanvas&) { ++firstRuns; });
  backend().Paint(0, kEditor);
  EXPECT_EQ(firstRuns, 1);
  backend().Paint(0, kEditor);
  EXPECT_EQ(firstRuns, 2);

  // Put in place again: the new hook instead of the old one.
  toolkit().SetAfterPaint(0, kEditor, [&](PaintCanvas&) { ++secondRuns; });
  backend().Paint(0, kEditor);
  EXPECT_EQ(firstRuns, 2);
  EXPECT_EQ(secondRuns, 1);

  // Taken away once: none is left.
  toolkit().SetAfterPaint(0, kEditor, nullptr);
  backend().Paint(0, kEditor);
  EXPECT_EQ(firstRuns, 2);
  EXPECT_EQ(secondRuns, 1);
  // Taking away what is not there does nothing, and a hook can come back.
  toolkit().SetAfterPaint(0, kEditor, nullptr);
  toolkit().SetAfterPaint(0, kEditor, [&](PaintCanvas&) { ++firstRuns; });
  backend().Paint(0, kEditor);
  EXPECT_EQ(firstRuns, 3);
  EXPECT_EQ(secondRuns, 1);
}

TEST_P(ToolkitContract, WithAHookInPlaceTheEditorGetsEveryMessageOnce) {
  OpenEditorWindow();
  backend().Activate(0);
  toolkit().FocusControl(0, kEditor);
  int runs = 0;
  // In place twice: the second only replaces the hook.
  toolkit().SetAfterPaint(0, kEditor, [&](PaintCanvas&) { ++runs; });
  toolkit().SetAfterPaint(0, kEditor, [&](PaintCanvas&) { ++runs; });
  std::vector<Event>& changes = Record(kControlEvent);

  backend().Type(u"ab");
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"ab");
  EXPECT_EQ(changes.size(), 2u) << "one change per key";
  toolkit().ReplaceSelection(0, kEditor, u"!");
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"ab!");
  EXPECT_EQ(changes.size(), 3u);
  toolkit().SetSelection(0, kEditor, 0, 1);
  toolkit().ReplaceSelection(0, kEditor, u"A");
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"Ab!");
  EXPECT_EQ(toolkit().FindText(0, kEditor, 0, u"B!"), 1);
  EXPECT_EQ(changes.size(), 4u);
  for (const Event& change : changes) EXPECT_EQ(change, kEditorChanged);

  // Taken away, the editor is as it was.
  toolkit().SetAfterPaint(0, kEditor, nullptr);
  toolkit().MoveCaretToEnd(0, kEditor);
  backend().Type(u"c");
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"Ab!c");
  EXPECT_EQ(changes.size(), 5u);
  const int before = runs;
  backend().Paint(0, kEditor);
  EXPECT_EQ(runs, before);
}

TEST_P(ToolkitContract, AfterPaintAndFileDropsWorkTogetherInEitherOrder) {
  for (const bool dropsFirst : {true, false}) {
    SCOPED_TRACE(dropsFirst ? "drops first" : "hook first");
    const int window = dropsFirst ? 0 : 1;
    OpenWindow(window);
    toolkit().CreateControl({window, kEditor, ControlKind::Editor, 0, 0, 480, 320, {}});
    toolkit().SetPlainTextMode(window, kEditor);
    backend().Activate(window);
    toolkit().FocusControl(window, kEditor);
    int runs = 0;
    int drops = 0;
    toolkit().Events().Bind({kDropEvent, window}, [&] { ++drops; });
    if (dropsFirst) toolkit().EnableFileDrops(window, kEditor);
    toolkit().SetAfterPaint(window, kEditor, [&](PaintCanvas&) { ++runs; });
    if (!dropsFirst) toolkit().EnableFileDrops(window, kEditor);

    backend().Paint(window, kEditor);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(backend().DropFiles(window, kEditor, {NativePath(u"C:\\notes\\a.txt")}));
    EXPECT_EQ(drops, 1);

    toolkit().SetAfterPaint(window, kEditor, nullptr);
    backend().Paint(window, kEditor);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(backend().DropFiles(window, kEditor, {NativePath(u"C:\\notes\\b.txt")}));
    EXPECT_EQ(drops, 2);
    backend().Type(u"x");
    EXPECT_EQ(toolkit().ControlText(window, kEditor), u"x");

    toolkit().SetAfterPaint(window, kEditor, [&](PaintCanvas&) { ++runs; });
    backend().Paint(window, kEditor);
    EXPECT_EQ(runs, 2);
    toolkit().CloseWindow(window);  // with both in the control's chain
  }
}

// What only one toolkit can be asked is in toolkit_win32_test.cpp and
// toolkit_qt_test.cpp, built into the same executables.
#ifdef ORVEL_TOOLKIT_WIN32
INSTANTIATE_TEST_SUITE_P(Win32, ToolkitContract, ::testing::Values("win32"),
                         [](const auto& param) { return std::string(param.param); });
#elif defined(ORVEL_TOOLKIT_QT)
INSTANTIATE_TEST_SUITE_P(Qt, ToolkitContract, ::testing::Values("qt"),
                         [](const auto& param) { return std::string(param.param); });
#else
INSTANTIATE_TEST_SUITE_P(Fake, ToolkitContract, ::testing::Values("fake"),
                         [](const auto& param) { return std::string(param.param); });
#endif

}  // namespace
}  // namespace orvel
