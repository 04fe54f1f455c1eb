#include "core/number_text.h"
#include "files/safe_replace.h"
#include "harness.h"
#include "notes/note_load.h"
#include "notes/note_save.h"
#include "ui/find_window.h"

namespace orvel {
namespace {

const Text kNote = u"C:\\notes\\note.txt";

// A clean note of 125 characters, shown and settled.
struct SavingTest : ::testing::Test {
  void SetUp() override {
    h.Put(kNote, std::string(125, 'a'));
    h.Start({kNote});
    h.Settle();
  }
  Harness h;
};

TEST_F(SavingTest, TypingMarksTheTitleAndTheTickWritesTheNote) {
  EXPECT_EQ(h.Title(), u"Orvel - note.txt [125 ch] ");
  h.toolkit.Select(125, 125);
  h.toolkit.Type(u"b");
  EXPECT_EQ(h.Title(), u"Orvel - note.txt* [126 ch] ");
  h.Tick();
  EXPECT_EQ(h.File(kNote), std::string(125, 'a') + "b");
  EXPECT_EQ(h.Title(), u"Orvel - note.txt [126 ch] ");
  EXPECT_EQ(h.state.savedLength, 126);
  EXPECT_FALSE(h.state.marked);
}

TEST_F(SavingTest, EnterAddsTwoAndIsWrittenAsCrLf) {
  h.toolkit.Type(u"\r");
  EXPECT_EQ(h.Title(), u"Orvel - note.txt* [127 ch] ");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "\r\n" + std::string(125, 'a'));
}

TEST_F(SavingTest, AChangeThatKeepsTheLengthIsSavedToo) {
  h.toolkit.Select(0, 1);
  h.toolkit.Type(u"Z");
  EXPECT_EQ(h.Title(), u"Orvel - note.txt* [125 ch] ");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "Z" + std::string(124, 'a'));
}

TEST_F(SavingTest, AChangeRightAfterASavedOneIsSavedToo) {
  h.toolkit.Type(u"1");
  AutoSave(h.state);  // a tick right after the change
  EXPECT_EQ(h.Title(), u"Orvel - note.txt [126 ch] ");
  h.system.AdvanceMilliseconds(100);
  h.toolkit.Type(u"2");  // within 200 ms of the last measured change
  EXPECT_EQ(h.Title(), u"Orvel - note.txt* [127 ch] ");
  AutoSave(h.state);
  EXPECT_EQ(h.File(kNote), "12" + std::string(125, 'a'));
  EXPECT_EQ(h.Title(), u"Orvel - note.txt [127 ch] ");
}

TEST_F(SavingTest, ABurstOfTypingIsMeasuredAtMostEvery200MsAndCaughtUpByTheTick) {
  h.toolkit.Type(u"x");
  h.system.AdvanceMilliseconds(100);
  h.toolkit.Type(u"y");  // not measured yet
  EXPECT_EQ(h.Title(), u"Orvel - note.txt* [126 ch] ");
  h.system.AdvanceMilliseconds(150);
  h.toolkit.Type(u"z");  // 250 ms after the measured one
  EXPECT_EQ(h.Title(), u"Orvel - note.txt* [128 ch] ");
  h.Tick();
  EXPECT_EQ(h.Title(), u"Orvel - note.txt [128 ch] ");
  EXPECT_EQ(h.File(kNote), "xyz" + std::string(125, 'a'));
}

TEST_F(SavingTest, TypingAndDeletingAgainStillWritesOnTheTick) {
  h.toolkit.Select(125, 125);
  h.toolkit.Type(u"b");
  h.system.AdvanceMilliseconds(300);
  h.toolkit.Backspace();
  EXPECT_EQ(h.Title(), u"Orvel - note.txt* [125 ch] ");
  h.Tick();
  EXPECT_EQ(h.Title(), u"Orvel - note.txt [125 ch] ");
  EXPECT_EQ(h.File(kNote), std::string(125, 'a'));
}

TEST_F(SavingTest, DeletingEverythingEmptiesTheFile) {
  h.toolkit.Select(0, -1);
  h.toolkit.Backspace();
  h.Tick();
  EXPECT_EQ(h.File(kNote), "");
  EXPECT_EQ(h.Title(), u"Orvel - note.txt [0 ch] ");
}

TEST(Saving, NothingTypedIsLostAtCloseOrWhenAnotherNoteIsLoaded) {
  const struct {
    const char* name;
    void (*leave)(Harness&);
  } cases[] = {
      {"close", [](Harness& h) { h.Close(); }},
      {"end of the session", [](Harness& h) { h.toolkit.EndSession(); }},
      {"new note", [](Harness& h) { NewNote(h.state); }},
      {"open dialog", [](Harness& h) {
         h.Put(u"C:\\notes\\other.txt", "other");
         h.toolkit.AnswerDialogs([](const OpenDialogSpec&) { return Text(u"C:\\notes\\other.txt"); });
         OpenNote(h.state);
       }},
      {"drop", [](Harness& h) {
         h.Put(u"C:\\notes\\other.txt", "other");
         h.toolkit.DropFiles({u"C:\\notes\\other.txt"});
       }},
  };
  for (const auto& c : cases) {
    Harness h;
    h.Put(kNote, "old");
    h.Start({kNote});
    h.Settle();
    h.toolkit.Type(u"new ");
    c.leave(h);
    EXPECT_EQ(h.File(kNote), "new old") << c.name;
  }
}

TEST_F(SavingTest, AFailedSaveKeepsTheNoteMarkedAndTriesAgain) {
  h.system.SetReadOnly(kNote, true);
  h.toolkit.Type(u"b");
  h.Tick();
  EXPECT_EQ(h.File(kNote), std::string(125, 'a'));
  EXPECT_TRUE(h.state.marked);
  EXPECT_EQ(h.Title(), u"Orvel - note.txt* [126 ch] ");
  EXPECT_TRUE(h.toolkit.Boxes().empty());  // still no message
  h.Tick();
  EXPECT_TRUE(h.state.marked);
  h.system.SetReadOnly(kNote, false);
  h.Tick();
  EXPECT_EQ(h.File(kNote), "b" + std::string(125, 'a'));
  EXPECT_EQ(h.Title(), u"Orvel - note.txt [126 ch] ");
}

// Nor can its words go to a rescue copy: the data folder and the temporary
// folder take nothing, and the machine has no documents folder.
TEST_F(SavingTest, ANoteThatCannotBeSavedAnywhereIsNotLeftForAnother) {
  h.system.SetReadOnly(kNote, true);
  h.system.SetReadOnly(kDataFolder, true);
  h.system.SetReadOnly(u"C:\\Users\\u\\AppData\\Local\\Temp", true);
  h.toolkit.Type(u"b");
  NewNote(h.state);
  EXPECT_EQ(h.state.notePath, kNote);
  EXPECT_EQ(h.EditorText(), u"b" + Text(125, u'a'));
}

TEST_F(SavingTest, SavesReplaceTheNoteAndLeaveNoTemporaryFile) {
  h.toolkit.Type(u"b");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "b" + std::string(125, 'a'));
  EXPECT_EQ(h.system.Pauses(), 0);
  for (const Text& path : h.system.Listing()) {
    EXPECT_EQ(path.find(u".orvel-"), Text::npos) << TextToUtf8(path);
  }
}

// Another program holds the note without sharing its deletion (a virus
// scanner, a sync client): the replacement is tried a few times within the
// save, then at the following ticks, and only once the note has been held
// for a while is it written in place from its whole copy. Leaving the note
// writes it at once. A note with a second name is written in place at
// once, with no wait: that is no failure.
TEST_F(SavingTest, ANoteHeldByAnotherProgramIsTriedAgainBeforeItIsWrittenInPlace) {
  const std::string old(125, 'a');
  const std::string saved = "b" + old;
  const Text whole = u"C:\\notes\\.note.txt.orvel-whole";
  auto hold = [&] {
    return h.system.OpenFile(kNote, {FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting});
  };
  auto leftovers = [&] {
    int found = 0;
    for (const Text& path : h.system.Listing()) found += path.find(u".orvel-") != Text::npos;
    return found;
  };
  {
    SCOPED_TRACE("let go during the tries");
    auto held = hold();
    h.system.OnPause([&] { held.reset(); });
    h.toolkit.Type(u"b");
    h.Tick();
    EXPECT_EQ(h.File(kNote), saved);
    EXPECT_EQ(h.system.Pauses(), 1);
    EXPECT_FALSE(h.state.marked);
    h.system.OnPause(nullptr);
  }
  {
    SCOPED_TRACE("held for longer");
    auto held = hold();
    h.toolkit.Type(u"c");
    const int pausesBefore = h.system.Pauses();
    h.Tick();
    EXPECT_EQ(h.File(kNote), saved);  // untouched
    EXPECT_EQ(h.system.Pauses() - pausesBefore, kReplaceTries - 1);
    EXPECT_TRUE(h.state.marked);
    EXPECT_EQ(h.Title(), u"Orvel - note.txt* [127 ch] ");
    EXPECT_EQ(leftovers(), 0);
    // The ticks go on trying until the note has been held for kHeldWait.
    for (std::int64_t waited = kSavePeriod; waited < kHeldWait; waited += kSavePeriod) {
      h.Tick();
      EXPECT_EQ(h.File(kNote), saved) << waited;
    }
    h.Tick();
    EXPECT_EQ(h.File(kNote), "bc" + old);
    EXPECT_FALSE(h.state.marked);
    EXPECT_EQ(leftovers(), 0);
    // A save that goes through starts the wait afresh.
    h.toolkit.Type(u"d");
    h.Tick();
    EXPECT_EQ(h.File(kNote), "bc" + old);
    EXPECT_TRUE(h.state.marked);
    held.reset();
    h.Tick();
    EXPECT_EQ(h.File(kNote), "bcd" + old);
  }
  {
    SCOPED_TRACE("left while held");
    auto held = hold();
    h.toolkit.Type(u"e");
    h.Tick();
    EXPECT_TRUE(h.state.marked);
    EXPECT_EQ(h.Close(), 0);
    EXPECT_EQ(h.File(kNote), "bcde" + old);
    EXPECT_TRUE(h.system.Inspect(whole).kind == PathKind::Missing);
  }
}

TEST_F(SavingTest, ANoteWithASecondNameIsWrittenInPlaceAtOnce) {
  h.system.AddHardLink(u"C:\\notes\\other name.txt", kNote);
  h.toolkit.Type(u"b");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "b" + std::string(125, 'a'));
  EXPECT_EQ(h.File(u"C:\\notes\\other name.txt"), "b" + std::string(125, 'a'));
  EXPECT_EQ(h.system.Pauses(), 0);
  EXPECT_FALSE(h.state.marked);
}

// A note that grows past its limit is saved whole, with no box that would
// take the keys typed next; the title says so from the save on (from the
// key on where the characters alone pass it), and the note opens again at
// the next start. Many-byte characters pass the limit in bytes first.
TEST(Saving, ANotePastItsLimitIsSavedWholeTakesNoKeyAndOpensAgain) {
  std::string cyrillic;
  for (int i = 0; i < 8190; ++i) cyrillic += "\xD0\xB6";  // 8,190 characters, 16,380 bytes
  const struct {
    const char* name;
    std::string bytes;
    const char16_t* typed;
    const char16_t* titleAfterSave;
  } cases[] = {
      {"ASCII, past in characters", std::string(16380, 'x'), u"0123456789",
       u"Orvel - long.orv [16391 ch, 16391 bytes, over 16384] "},
      {"Cyrillic, past in bytes only", cyrillic, u"0123456789",
       u"Orvel - long.orv [8201 ch, 16391 bytes, over 16384] "},
  };
  for (const auto& c : cases) {
    Harness h;
    const Text orv = u"C:\\notes\\long.orv";
    h.Put(orv, c.bytes);
    h.Start({orv});
    h.Settle();
    h.toolkit.Type(c.typed);
    h.Tick();
    EXPECT_TRUE(h.File(orv) == TextToUtf8(c.typed) + c.bytes) << c.name;
    h.toolkit.Type(u"!");  // a key right after the save reaches the note
    EXPECT_TRUE(h.toolkit.Boxes().empty()) << c.name;
    h.Tick();
    EXPECT_TRUE(h.File(orv) == TextToUtf8(c.typed) + "!" + c.bytes) << c.name;
    EXPECT_EQ(h.Title(), c.titleAfterSave) << c.name;
    h.Close();
    NextRun next(h.system);
    EXPECT_EQ(next.state.shownPath, orv) << c.name;
    EXPECT_EQ(next.toolkit.Title(kMainWindow), c.titleAfterSave) << c.name;
    EXPECT_TRUE(next.toolkit.Boxes().empty()) << c.name;
  }
}

// The caption the user sees is the program's title a frame after it
// changed, whatever changed it: a key, a burst of keys, a save, a load,
// another writer's version.
TEST_F(SavingTest, TheCaptionShowsTheTitleAFrameAfterEveryChange) {
  const Text kOther = u"C:\\notes\\other.txt";
  h.Put(kOther, "one");
  h.toolkit.Paint();  // the window is on the screen
  h.Tick();           // nothing to save; the next tick is 600 ms away, past the steps up to the first save
  const struct {
    const char* what;
    std::function<void()> act;
    const char16_t* seen;
  } steps[] = {
      {"the loaded note", [] {}, u"Orvel - note.txt [125 ch] "},
      {"a key", [&] { h.toolkit.Type(u"b"); }, u"Orvel - note.txt* [126 ch] "},
      // Keys 40 ms apart: within 200 ms of the measured one the count waits
      // for the tick, which saves all of them.
      {"a burst of keys",
       [&] {
         for (int key = 0; key < 4; ++key) {
           h.toolkit.Advance(40);
           h.toolkit.Type(u"c");
         }
       },
       u"Orvel - note.txt* [126 ch] "},
      {"the tick that saves them", [&] { h.Tick(); }, u"Orvel - note.txt [130 ch] "},
      {"lines pasted",
       [&] {
         h.toolkit.Advance(250);
         h.toolkit.ReplaceSelection(kMainWindow, kEditor, u"x\r\ny\r\n");
       },
       u"Orvel - note.txt* [136 ch] "},
      {"a save", [&] { h.Tick(); }, u"Orvel - note.txt [136 ch] "},
      {"another note loaded", [&] { h.toolkit.DropFiles({kOther}); }, u"Orvel - other.txt [3 ch] "},
      {"another writer's version followed",
       [&] {
         h.Put(kOther, "one\r\ntwo");
         h.Tick();
       },
       u"Orvel - other.txt [8 ch] "},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_EQ(h.Title(), step.seen) << step.what;
    h.toolkit.Advance(kTitleFrame);
    EXPECT_EQ(h.toolkit.ShownTitle(), step.seen) << step.what;
  }
}

// The window system hears of a new title a frame after the key that
// changed it, when the key's paint is on the screen, and never before;
// titles set within that frame show the last one.
TEST_F(SavingTest, TheCaptionFollowsAFrameAfterTheKey) {
  // Loaded before the window first painted: nothing to hold up, at once.
  EXPECT_EQ(h.toolkit.ShownTitle(), u"Orvel - note.txt [125 ch] ");
  h.toolkit.Paint();
  h.Tick();  // the next tick is 600 ms away
  h.toolkit.Type(u"b");
  EXPECT_EQ(h.Title(), u"Orvel - note.txt* [126 ch] ");
  h.toolkit.Paint();
  h.toolkit.Advance(kTitleFrame - 1);
  EXPECT_EQ(h.toolkit.ShownTitle(), u"Orvel - note.txt [125 ch] ") << "not before the frame is over";
  h.toolkit.Advance(1);
  EXPECT_EQ(h.toolkit.ShownTitle(), u"Orvel - note.txt* [126 ch] ");
  // Two titles within a frame: the caption changes once, to the last.
  h.toolkit.Advance(250);
  h.toolkit.Type(u"c");
  h.toolkit.Advance(kTitleFrame / 2);
  AutoSave(h.state);  // a save within the frame: clean again
  EXPECT_EQ(h.toolkit.ShownTitle(), u"Orvel - note.txt* [126 ch] ");
  h.toolkit.Advance(kTitleFrame);
  EXPECT_EQ(h.toolkit.ShownTitle(), u"Orvel - note.txt [127 ch] ");
}

// The count in the title is the text's length however the text changed:
// lines pasted, a tick mark, the date, a match found and typed over, a tick.
TEST_F(SavingTest, TheCountStaysRightAcrossEveryKindOfChange) {
  const struct {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"lines pasted", [&] { h.toolkit.ReplaceSelection(kMainWindow, kEditor, u"one\r\ntwo\nthree\r"); }},
      {"a tick mark", [&] { h.toolkit.PressKey(Ctrl('K')); }},
      {"the date", [&] { h.toolkit.PressKey(kKeyF5); }},
      {"a line break typed", [&] { h.toolkit.Type(u"\r"); }},
      {"a match found across a line break and typed over", [&] {
         ShowFind(h.state);
         h.toolkit.SetControlText(kFindWindow, kFindField, u"two\\nthree");
         h.toolkit.PressKey(kKeyReturn);
         h.toolkit.ActivateWindow(kMainWindow);
         h.toolkit.Type(u"2");
       }},
      {"a deletion across lines", [&] {
         h.toolkit.Select(0, 9);
         h.toolkit.Backspace();
       }},
      {"a character above U+FFFF", [&] { h.toolkit.ReplaceSelection(kMainWindow, kEditor, u"\U0001F600"); }},
  };
  for (const auto& step : steps) {
    h.Settle();  // each change is measured
    step.act();
    const Text length = DecimalText(static_cast<std::int64_t>(h.EditorText().size()));
    EXPECT_EQ(h.Title(), u"Orvel - note.txt* [" + length + u" ch] ") << step.what;
    h.Tick();
    EXPECT_EQ(h.Title(), u"Orvel - note.txt [" + length + u" ch] ") << step.what << ", saved";
    EXPECT_EQ(h.toolkit.ShownTitle(), h.Title()) << step.what;
  }
}

TEST(Saving, CyrillicCountsCharactersAndTheFileHoldsUtf8) {
  Harness h;
  h.Start({u"C:\\notes\\ru.orv"});
  h.Settle();
  h.toolkit.Type(u"\u041F\u0440\u0438");
  h.Tick();
  EXPECT_EQ(h.File(u"C:\\notes\\ru.orv"), "\xD0\x9F\xD1\x80\xD0\xB8");
  EXPECT_EQ(h.Title(), u"Orvel - ru.orv [3 ch] ");
  EXPECT_TRUE(h.toolkit.Boxes().empty());
}

TEST(TitleBar, HasTwoFormsWithATrailingSpace) {
  EXPECT_EQ(TitleBar(u"note_20180307_140509.orv", 125, false), u"Orvel - note_20180307_140509.orv [125 ch] ");
  EXPECT_EQ(TitleBar(u"note_20180307_140509.orv", 126, true), u"Orvel - note_20180307_140509.orv* [126 ch] ");
  EXPECT_EQ(TitleBar(u"", 0, false), u"Orvel -  [0 ch] ");
}

}  // namespace
}  // namespace orvel
