#include "harness.h"
#include "notes/note_load.h"
#include "notes/note_rules.h"
#include "notes/note_save.h"
#include "notes/note_text.h"

namespace orvel {
namespace {

const Text kShown = u"C:\\notes\\shown.txt";

// A note is shown; then another is asked for.
struct LoadingTest : ::testing::Test {
  void SetUp() override {
    h.Put(kShown, "shown");
    h.Start({kShown});
  }
  LoadResult Load(const Text& path) {
    h.state.notePath = path;
    return LoadNote(h.state);
  }
  Harness h;
};

// Every note opens, past its limit too (Orvel saves a note of any length,
// so it must open it again); the title says how far past the limit it is,
// in characters and in bytes, and no box stops the user. The limit is
// strict and depends on the exact extension. Only a file far larger than
// any note is refused.
TEST_F(LoadingTest, ANotePastItsLimitOpensAndTheTitleSaysSo) {
  std::string cyrillic;
  for (int i = 0; i < 8193; ++i) cyrillic += "\xD0\xB6";  // 8,193 characters, 16,386 bytes
  const struct {
    const char16_t* path;
    std::string bytes;
    const char16_t* title;
  } cases[] = {
      {u"C:\\notes\\x.orv", std::string(16384, 'x'), u"Orvel - x.orv [16384 ch] "},
      {u"C:\\notes\\x.orv", std::string(16385, 'x'), u"Orvel - x.orv [16385 ch, 16385 bytes, over 16384] "},
      {u"C:\\notes\\x.orv", cyrillic, u"Orvel - x.orv [8193 ch, 16386 bytes, over 16384] "},
      {u"C:\\notes\\x.txt", std::string(65536, 'x'), u"Orvel - x.txt [65536 ch] "},
      {u"C:\\notes\\x.txt", std::string(65537, 'x'), u"Orvel - x.txt [65537 ch, 65537 bytes, over 65536] "},
      {u"C:\\notes\\x.ORV", std::string(16385, 'x'), u"Orvel - x.ORV [16385 ch] "},
  };
  for (const auto& c : cases) {
    h.Put(c.path, c.bytes);
    EXPECT_EQ(Load(c.path), LoadResult::Loaded) << TextToUtf8(c.path) << " " << c.bytes.size();
    EXPECT_EQ(h.Title(), c.title);
    EXPECT_TRUE(h.toolkit.Boxes().empty());
    Load(kShown);
  }
  h.Put(u"C:\\notes\\huge.txt", std::string(static_cast<std::size_t>(kLargestNote) + 1, 'x'));
  EXPECT_EQ(Load(u"C:\\notes\\huge.txt"), LoadResult::Refused);
  EXPECT_EQ(h.toolkit.Boxes().size(), 1u);
}

TEST(Loading, FilesTheEditorCannotHoldWholeAreRefusedAndNothingChanges) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"zero byte inside", std::string("abc\0def", 7)},
      {"zero byte at the end", std::string("abc\0", 4)},
      {"zero bytes, not every other one", std::string("a\0\0b", 4)},
      {"invalid UTF-8 after the mark", "\xEF\xBB\xBF\xFF"},
      {"UTF-16 LE mark, an odd size", std::string("\xFF\xFE" "a\0b", 5)},
      {"UTF-16 BE mark, a zero character", std::string("\xFE\xFF\0a\0\0", 6)},
      {"UTF-32 LE mark", std::string("\xFF\xFE\0\0a\0\0\0", 8)},
      {"UTF-32 BE mark", std::string("\0\0\xFE\xFF\0\0\0a", 8)},
      {"larger than any note", std::string(static_cast<std::size_t>(kLargestNote) + 1, 'x')},
  };
  for (const auto& c : cases) {
    Harness h;
    h.Put(kShown, "shown");
    h.Start({kShown});
    const Text refused = u"C:\\notes\\refused.txt";
    h.Put(refused, c.bytes);
    h.toolkit.DropFiles({refused});
    ASSERT_EQ(h.toolkit.Boxes().size(), 1u) << c.name;
    EXPECT_EQ(h.toolkit.Boxes()[0].text, u"Unsupported format or size") << c.name;
    EXPECT_EQ(h.state.notePath, kShown) << c.name;
    EXPECT_EQ(h.EditorText(), u"shown") << c.name;
    EXPECT_EQ(h.Title(), u"Orvel - shown.txt [5 ch] ") << c.name;
    // Typing goes to the note shown; the refused file stays as it was.
    h.toolkit.Type(u"+");
    h.Tick();
    h.Close();
    EXPECT_EQ(h.File(refused), c.bytes) << c.name;
    EXPECT_EQ(h.File(kShown), "+shown") << c.name;
    EXPECT_NE(h.Settings().find("f = C:\\notes\\shown.txt\r\n"), std::string::npos) << c.name;
  }
}

TEST(Loading, AtStartUpANoteThatCannotBeShownWholeGivesWayToANewNote) {
  const struct {
    const char* name;
    std::optional<std::string> bytes;  // nothing: the folder is missing
    const char16_t* path;
    std::size_t boxes;
  } cases[] = {
      {"grown too large", std::string(static_cast<std::size_t>(kLargestNote) + 1, 'x'), u"C:\\notes\\big.orv", 1},
      {"zero byte", std::string("a\0b", 3), u"C:\\notes\\bin.txt", 1},
      {"cannot be opened", std::nullopt, u"C:\\gone\\x.txt", 0},
  };
  for (const auto& c : cases) {
    Harness h;
    if (c.bytes) h.Put(c.path, *c.bytes);
    h.Start({c.path});
    EXPECT_EQ(h.toolkit.Boxes().size(), c.boxes) << c.name;
    EXPECT_EQ(h.state.notePath, kFirstNote) << c.name;
    EXPECT_EQ(h.Title(), u"Orvel - note_20180307_140509.orv [0 ch] ") << c.name;
    h.toolkit.Type(u"typed");
    h.Tick();
    EXPECT_EQ(h.File(kFirstNote), "typed") << c.name;
    if (c.bytes) {
      EXPECT_EQ(h.File(c.path), *c.bytes) << c.name;
    }
  }
}

TEST_F(LoadingTest, AFileThatCannotBeOpenedChangesNothingAndSaysNothing) {
  h.Put(u"C:\\notes\\locked.txt", "locked");
  // Held by another program that shares it with nobody.
  const auto holder =
      h.system.OpenFile(u"C:\\notes\\locked.txt", {FileAccess::ReadWrite, kShareNone, FileDisposition::OpenExisting});
  ASSERT_NE(holder, nullptr);
  for (const char16_t* path : {u"C:\\notes\\locked.txt", u"C:\\notes", u"C:\\gone\\x.txt", u""}) {
    EXPECT_EQ(Load(path), LoadResult::Failed) << TextToUtf8(path);
    EXPECT_EQ(h.state.notePath, kShown);
    EXPECT_EQ(h.EditorText(), u"shown");
  }
  EXPECT_TRUE(h.toolkit.Boxes().empty());
}

TEST_F(LoadingTest, MarksAreSkippedAndLineBreaksCountTwo) {
  h.Put(u"C:\\notes\\marked.txt", "\xEF\xBB\xBFline one\r\nline two");
  ASSERT_EQ(Load(u"C:\\notes\\marked.txt"), LoadResult::Loaded);
  EXPECT_EQ(h.EditorText(), u"line one\r\nline two");
  EXPECT_EQ(h.Title(), u"Orvel - marked.txt [18 ch] ");
  EXPECT_EQ(h.state.savedLength, 18);
  h.Settle();
  h.toolkit.Type(u"!");
  h.Tick();
  EXPECT_EQ(h.File(u"C:\\notes\\marked.txt"), "\xEF\xBB\xBF!line one\r\nline two");  // the mark stays
}

TEST_F(LoadingTest, TheLoadItselfMarksNothing) {
  h.Put(u"C:\\notes\\other.txt", "other");
  Load(u"C:\\notes\\other.txt");
  EXPECT_FALSE(h.state.marked);
  const int opens = h.system.WriteOpens(u"C:\\notes\\other.txt");
  h.Tick();
  EXPECT_EQ(h.system.WriteOpens(u"C:\\notes\\other.txt"), opens);
  EXPECT_EQ(h.Title(), u"Orvel - other.txt [5 ch] ");
}

TEST_F(LoadingTest, TheCaretGoesToTheEndOnlyForABackslashAnd201) {
  const struct {
    const char16_t* path;
    int caret;
  } cases[] = {
      // A file name that starts with 201 stands right after a backslash too.
      {u"C:\\notes\\20180307.txt", 5},
      {u"C:\\diary\\2018\\notes.txt", 5},
      {u"C:\\notes\\x20180307.txt", 0},
      {u"C:\\notes\\a2019.txt", 0},
  };
  h.system.AddFolder(u"C:\\diary");
  h.system.AddFolder(u"C:\\diary\\2018");
  for (const auto& c : cases) {
    h.Put(c.path, "hello");
    ASSERT_EQ(Load(c.path), LoadResult::Loaded) << TextToUtf8(c.path);
    EXPECT_EQ(h.toolkit.FindControl(kMainWindow, kEditor)->selectionStart, c.caret) << TextToUtf8(c.path);
    EXPECT_TRUE(h.state.highlighterOn) << TextToUtf8(c.path);
  }
}

TEST(NoteFile, RulesForLimitsHighlightingAndTheCaret) {
  const struct {
    const char16_t* path;
    std::int64_t limit;
    bool highlight, caret;
  } cases[] = {
      {u"C:\\a\\note.orv", 16384, true, false},   {u"C:\\a\\note.ORV", 65536, false, false},
      {u"C:\\notes\\20180307.txt", 65536, true, true},
      {u"C:\\notes\\x2018030.txt", 65536, true, false},
      {u"C:\\diary\\2018\\notes.txt", 65536, true, true},
      {u"C:\\notes\\a2019.txt", 65536, true, false}, {u"C:\\a\\b.txt", 65536, false, false},
      {u"/home/u/x_np/abcdefgh.txt", 65536, true, false}, {u"C:\\a\\orv", 65536, false, false},
      // Linux paths: the folder name after a slash counts, a backslash
      // there is part of a name.
      {u"/home/u/2018/notes.txt", 65536, true, true}, {u"/home/u/x\\2018.txt", 65536, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextLimit(c.path), c.limit) << TextToUtf8(c.path);
    EXPECT_EQ(PaintsDigits(c.path), c.highlight) << TextToUtf8(c.path);
    const char16_t separator = c.path[0] == u'/' ? u'/' : u'\\';
    EXPECT_EQ(CaretStartsAtEnd(c.path, separator), c.caret) << TextToUtf8(c.path);
  }
}

// What is saved loads back as the same text, a leading U+FEFF included:
// the load skips one mark, so a text that starts with that character is
// written after a mark of its own.
TEST(NoteFile, EverySavedTextLoadsBackWhole) {
  const struct {
    const char16_t* text;
    const char* bytes;
  } cases[] = {
      {u"", ""},
      {u"plain\r\nlines", "plain\r\nlines"},
      {u"\uFEFFstarts with the character", "\xEF\xBB\xBF\xEF\xBB\xBFstarts with the character"},
      {u"a\uFEFF inside", "a\xEF\xBB\xBF inside"},
      {u"\u00E9t\u00E9 \U0001F600", "\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeNoteFile(c.text), c.bytes) << c.bytes;
    const DecodedNote back = DecodeNoteFile(EncodeNoteFile(c.text), Windows1252());
    EXPECT_TRUE(back.whole) << c.bytes;
    EXPECT_EQ(back.text, Text(c.text)) << c.bytes;
  }
}

TEST_F(LoadingTest, OpenDialogAsksOnceAndCancelChangesNothing) {
  h.toolkit.AnswerDialogs([](const OpenDialogSpec&) { return Text(); });
  OpenNote(h.state);
  ASSERT_EQ(h.toolkit.Dialogs().size(), 1u);
  EXPECT_EQ(h.toolkit.Dialogs()[0].title, u"Open a file");
  EXPECT_EQ(h.toolkit.Dialogs()[0].filterLabel, u"Orvel files");
  EXPECT_EQ(h.toolkit.Dialogs()[0].filterPatterns, u"*.txt;*.orv;*.ini");
  EXPECT_EQ(h.state.notePath, kShown);

  // A name typed for a file that does not exist yet makes it.
  h.toolkit.AnswerDialogs([](const OpenDialogSpec&) { return Text(u"C:\\notes\\fresh.txt"); });
  OpenNote(h.state);
  EXPECT_EQ(h.File(u"C:\\notes\\fresh.txt"), "");
  EXPECT_EQ(h.Title(), u"Orvel - fresh.txt [0 ch] ");
}

TEST_F(LoadingTest, TicksDuringTheOpenDialogSaveTheNoteShown) {
  h.Settle();
  h.toolkit.Type(u"+");
  h.toolkit.AnswerDialogs([&](const OpenDialogSpec&) {
    h.Tick();
    EXPECT_EQ(h.File(kShown), "+shown");
    return Text();
  });
  OpenNote(h.state);
}

// The open dialog and a drop give full paths as a rule; one that is not
// is made full before it names the note.
TEST_F(LoadingTest, PathsFromTheDialogAndADropAreMadeFull) {
  h.system.SetCurrentFolder(u"C:\\notes\\sub");
  h.Put(u"C:\\notes\\a.txt", "a");
  h.toolkit.AnswerDialogs([](const OpenDialogSpec&) { return Text(u"..\\a.txt"); });
  OpenNote(h.state);
  EXPECT_EQ(h.state.shownPath, u"C:\\notes\\a.txt");
  h.toolkit.DropFiles({u"C:\\notes\\.\\x\\..\\shown.txt"});
  EXPECT_EQ(h.state.shownPath, kShown);
  EXPECT_EQ(ReadSettingText(h.state.settings, u"f", u""), kShown);
}

TEST_F(LoadingTest, DroppingSeveralFilesOrAFolderLoadsNothing) {
  h.Put(u"C:\\notes\\a.txt", "a");
  h.Put(u"C:\\notes\\b.txt", "b");
  h.toolkit.DropFiles({u"C:\\notes\\a.txt", u"C:\\notes\\b.txt"});
  h.toolkit.DropFiles({u"C:\\notes"});
  EXPECT_EQ(h.state.notePath, kShown);
  EXPECT_EQ(h.EditorText(), u"shown");
  EXPECT_TRUE(h.toolkit.Boxes().empty());
  h.toolkit.DropFiles({u"C:\\notes\\a.txt"});
  EXPECT_EQ(h.EditorText(), u"a");
}

TEST_F(LoadingTest, NewNoteIsAnEmptyTimeStampedFileAtOnce) {
  h.system.SetLocalTime({2026, 12, 11, 9, 8, 7});
  NewNote(h.state);
  const Text made = kDataFolder + u"note_20261211_090807.orv";
  EXPECT_EQ(h.state.notePath, made);
  EXPECT_EQ(h.File(made), "");
  EXPECT_EQ(h.Title(), u"Orvel - note_20261211_090807.orv [0 ch] ");
  EXPECT_TRUE(h.state.highlighterOn);
  h.Close();
  EXPECT_NE(h.Settings().find("f = " + TextToUtf8(made) + "\r\n"), std::string::npos);
}

// What saves that a power cut stopped left in a folder, for any note in it:
// each whole copy takes its note's place, every temporary file nobody
// holds goes, and nothing else is touched, in every folder Orvel writes
// in: at the start the data folder, Orvel's private folder, the rescue
// copies' folders and the folder of the note saved last, even when the
// start shows another note; at a load the note's folder.
TEST(Loading, WhatCutShortSavesLeftIsFinishedForEveryNoteInTheFolder) {
  const Text elsewhere = u"C:\\elsewhere\\";
  const struct {
    const char* name;
    Text folder;
    bool onAnother;  // the start shows a note in C:\notes; else the one remembered
  } cases[] = {
      {"the data folder, at the start", kDataFolder, false},
      {"the note's folder, at a load", u"C:\\notes\\", true},
      {"Orvel's private folder", u"C:\\Users\\u\\AppData\\Local\\Orvel\\", true},
      {"the documents folder", u"C:\\Users\\u\\Documents\\", true},
      {"the temporary folder", u"C:\\Users\\u\\AppData\\Local\\Temp\\", true},
      {"the folder of the note saved last", elsewhere, true},
  };
  for (const auto& c : cases) {
    Harness h;
    const Text f = c.folder;
    h.system.AddFolder(f);
    // A run that saved a note in another folder last.
    h.Put(elsewhere + u"last.txt", "last");
    h.Start({elsewhere + u"last.txt"});
    h.Close();
    h.Put(f + u"a.txt", "old a");
    h.Put(f + u".a.txt.orvel-whole", "new a");      // cut after the whole copy was made
    h.Put(f + u".b.txt.orvel-whole", "new b");      // cut with the old b gone (Windows)
    h.Put(f + u".c.txt.orvel-save", "half of c");   // cut before the copy was whole
    h.Put(f + u"c.txt", "old c");
    h.Put(f + u".d.txt.orvel-save", "being saved");  // held by a save that goes on
    auto held = h.system.OpenFile(f + u".d.txt.orvel-save",
                                  {FileAccess::ReadWrite, kShareNone, FileDisposition::OpenExisting});
    // The user's own files, whatever their names.
    h.Put(f + u"e.orvel-save", "mine");
    h.Put(f + u".hidden", "mine");
    FakeToolkit toolkit(h.system);
    ProgramState state(toolkit, h.system);
    h.Put(u"C:\\notes\\shown.txt", "shown");
    CommandLine line(c.onAnother ? std::vector<Text>{u"C:\\notes\\shown.txt"} : std::vector<Text>{});
    StartUp(state, line);
    EXPECT_EQ(h.File(f + u"a.txt"), "new a") << c.name;
    EXPECT_EQ(h.File(f + u"b.txt"), "new b") << c.name;
    EXPECT_EQ(h.File(f + u"c.txt"), "old c") << c.name;
    for (const char16_t* gone : {u".a.txt.orvel-whole", u".b.txt.orvel-whole", u".c.txt.orvel-save"}) {
      EXPECT_EQ(h.system.Inspect(f + gone).kind, PathKind::Missing) << c.name << ": " << TextToUtf8(gone);
    }
    EXPECT_EQ(h.File(f + u".d.txt.orvel-save"), "being saved") << c.name;
    EXPECT_EQ(h.File(f + u"e.orvel-save"), "mine") << c.name;
    EXPECT_EQ(h.File(f + u".hidden"), "mine") << c.name;
  }
}

// A note whose name is as long as names go is saved by replacement all
// the same: its temporary file and whole copy get shorter names of their
// own, and nothing is left.
TEST(Loading, ANoteWithTheLongestNameIsSavedAndLeavesNothing) {
  const Text note = u"C:\\notes\\" + Text(251, u'n') + u".txt";
  Harness h;
  h.Put(note, "old");
  h.Start({note});
  h.Settle();
  h.toolkit.Type(u"new ");
  h.Tick();
  EXPECT_FALSE(h.state.marked);
  EXPECT_EQ(h.File(note), "new old");
  for (const Text& path : h.system.Listing()) {
    EXPECT_EQ(path.find(u".orvel-"), Text::npos) << TextToUtf8(path);
  }
}

}  // namespace
}  // namespace orvel
