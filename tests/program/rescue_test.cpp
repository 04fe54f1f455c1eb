// Leaving a note that can no longer be written: its words go to a rescue
// copy first, in the data folder, the documents folder or the temporary
// folder; where none can take them, the note is not left and the close is
// refused. The next start after a close or a session end shows the copy.
#include <algorithm>

#include "harness.h"
#include "leaving.h"
#include "files/path_text.h"
#include "notes/note_load.h"
#include "notes/note_save.h"
#include "notes/rescue.h"

namespace orvel {
namespace {

const Text kDocuments = u"C:\\Users\\u\\Documents";
const Text kTemporary = u"C:\\Users\\u\\AppData\\Local\\Temp";
const Text kLocal = u"C:\\Users\\u\\AppData\\Local";
const Text kPrivate = kLocal + u"\\Orvel";

// The note on a stick (drive D:), shown, saved once, then typed into.
struct RescueTest : ::testing::Test {
  void SetUp() override {
    h.system.AddFolder(u"D:");
    h.system.AddFolder(kStick);
    h.Put(kStickNote, "old");
    h.Start({kStickNote});
    h.Settle();
    h.toolkit.Type(u"lost words ");
  }
  Harness h;
};

struct Fault {
  const char* name;
  void (*cause)(FakeSystem&);
};
const Fault kFaults[] = {
    {"the note's folder removed", [](FakeSystem& s) { s.RemoveFolder(kStick); }},
    {"the note made read-only", [](FakeSystem& s) { s.SetReadOnly(kStickNote, true); }},
    {"the note's disk full", [](FakeSystem& s) { s.SetDiskCapacity(u"D:", 3); }},
};

TEST(Rescue, EveryWayOfLeavingKeepsTheWordsOfANoteThatCannotBeWritten) {
  for (const Fault& fault : kFaults) {
    for (const LeavingWay& way : kLeavingWays) {
      const std::string name = std::string(fault.name) + ", then " + way.name;
      Harness h;
      ShowNoteOnStick(h);
      h.toolkit.Type(u"lost words ");
      fault.cause(h.system);
      h.Tick();
      EXPECT_TRUE(h.state.marked) << name;
      EXPECT_EQ(h.Title(), u"Orvel - trip.txt* [14 ch] ") << name;  // the marker stays, nothing more

      way.leave(h);
      const Text copy = kDataFolder + kCopyName;
      EXPECT_EQ(h.File(copy), "lost words old") << name;
      EXPECT_TRUE(h.toolkit.Boxes().empty()) << name;
      if (std::string(way.name) == "new note") {
        EXPECT_EQ(h.state.shownPath, kFirstNote) << name;
      }
      if (std::string(way.name) == "drop") {
        EXPECT_EQ(h.EditorText(), u"other") << name;
      }
      if (way.ends) {
        // Remembered at once at the session's end: the process may be gone
        // the next moment.
        EXPECT_NE(h.Settings().find("f = " + TextToUtf8(copy) + "\r\n"), std::string::npos) << name;
      } else {
        h.Close();
      }
      // However the note was left, the next start shows the copy, once.
      NextRun next(h.system);
      EXPECT_EQ(next.state.shownPath, copy) << name;
      EXPECT_EQ(next.toolkit.EditorText(), u"lost words old") << name;
      EXPECT_EQ(next.toolkit.Title(kMainWindow), u"Orvel - " + kCopyName + u" [14 ch] ") << name;
    }
  }
}

// A note this user may read but not write is shown, however it comes
// (named at the start, opened, dropped); what is typed keeps the mark, and
// leaving puts it in a rescue copy that the next start shows. The note
// itself never changes.
TEST(Rescue, ANoteThatMayOnlyBeReadIsShownAndItsEditsAreRescued) {
  const Text note = u"C:\\notes\\read only.txt";
  const Text copy = kDataFolder + u"read only (not saved 2018-03-07 14-05-09).txt";
  const struct {
    const char* name;
    void (*show)(Harness&, const Text&);
  } ways[] = {
      {"named at the start", [](Harness& h, const Text& path) { h.Start({path}); }},
      {"opened",
       [](Harness& h, const Text& path) {
         h.Start();
         h.toolkit.AnswerDialogs([path](const OpenDialogSpec&) { return path; });
         OpenNote(h.state);
       }},
      {"dropped",
       [](Harness& h, const Text& path) {
         h.Start();
         h.toolkit.DropFiles({path});
       }},
  };
  for (const auto& way : ways) {
    Harness h;
    h.Put(note, "read me");
    h.system.SetReadOnly(note, true);
    way.show(h, note);
    EXPECT_EQ(h.state.shownPath, note) << way.name;
    EXPECT_EQ(h.EditorText(), u"read me") << way.name;
    EXPECT_EQ(h.Title(), u"Orvel - read only.txt [7 ch] ") << way.name;
    h.Settle();
    h.toolkit.Type(u"edit ");
    h.Tick();
    h.Tick();
    EXPECT_TRUE(h.state.marked) << way.name;
    EXPECT_EQ(h.Title(), u"Orvel - read only.txt* [12 ch] ") << way.name;
    EXPECT_TRUE(h.toolkit.Boxes().empty()) << way.name;
    EXPECT_EQ(h.Close(), 0) << way.name;
    EXPECT_EQ(h.File(note), "read me") << way.name;
    EXPECT_EQ(h.File(copy), "edit read me") << way.name;
    NextRun next(h.system);
    EXPECT_EQ(next.state.shownPath, copy) << way.name;
    EXPECT_EQ(next.toolkit.EditorText(), u"edit read me") << way.name;
  }
}

TEST_F(RescueTest, ANoteThatCanBeWrittenAgainIsSavedByTheNextTickAndNoCopyIsMade) {
  h.system.SetReadOnly(kStickNote, true);
  h.Tick();
  h.system.SetReadOnly(kStickNote, false);
  h.Tick();
  EXPECT_EQ(h.File(kStickNote), "lost words old");
  NewNote(h.state);
  EXPECT_EQ(h.File(kDataFolder + kCopyName), "<no file>");
}

// The data folder first (made again when it was removed), then the
// documents folder, then Orvel's folder in the user's private data folder
// (made where missing), then the temporary folder. Only a copy in the
// temporary folder, which may not outlast a restart, is told at the close,
// with where it is.
TEST(Rescue, TheCopyGoesToTheFirstPlaceThatTakesIt) {
  const struct {
    const char* name;
    void (*arrange)(FakeSystem&);
    Text folder;
  } cases[] = {
      {"no documents folder: the private folder",
       [](FakeSystem& s) {
         s.SetReadOnly(kDataFolder, true);
         s.RemoveFolder(kDocuments);
       },
       kPrivate + u"\\"},
      {"the data folder", [](FakeSystem&) {}, kDataFolder},
      {"the data folder, made again", [](FakeSystem& s) { s.RemoveFolder(kDataFolder); }, kDataFolder},
      {"the data folder is read-only: the documents folder",
       [](FakeSystem& s) { s.SetReadOnly(kDataFolder, true); }, kDocuments + u"\\"},
      {"the data folder's disk is full: the documents folder",
       [](FakeSystem& s) { s.SetDiskCapacity(u"C:\\Tools", 0); }, kDocuments + u"\\"},
      {"no documents folder, no private one: the temporary folder",
       [](FakeSystem& s) {
         s.SetReadOnly(kDataFolder, true);
         s.RemoveFolder(kDocuments);
         s.SetReadOnly(kLocal, true);
       },
       kTemporary + u"\\"},
      {"every other place read-only: the temporary folder",
       [](FakeSystem& s) {
         s.SetReadOnly(kDataFolder, true);
         s.SetReadOnly(kDocuments, true);
         s.SetReadOnly(kLocal, true);
       },
       kTemporary + u"\\"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.system.AddFolder(u"D:");
    h.system.AddFolder(kStick);
    h.system.AddFolder(kDocuments);
    h.Put(kStickNote, "old");
    h.Start({kStickNote});
    h.Settle();
    h.toolkit.Type(u"lost words ");
    h.system.RemoveFolder(kStick);
    c.arrange(h.system);
    h.Close();
    EXPECT_EQ(h.File(c.folder + kCopyName), "lost words old") << c.name;
    const bool lasting = c.folder != kTemporary + u"\\";
    ASSERT_EQ(h.toolkit.Boxes().size(), lasting ? 0u : 1u) << c.name;
    if (!lasting) {
      EXPECT_NE(h.toolkit.Boxes()[0].text.find(c.folder + kCopyName), Text::npos) << c.name;
    }
    if (!lasting) continue;  // no place was left to record it in either: the box said where
    // The next start shows the copy, wherever it went.
    NextRun next(h.system);
    EXPECT_EQ(next.state.shownPath, c.folder + kCopyName) << c.name;
    EXPECT_EQ(next.toolkit.EditorText(), u"lost words old") << c.name;
    const auto listing = h.system.Listing();
    EXPECT_EQ(std::count_if(listing.begin(), listing.end(),
                            [](const Text& path) { return path.find(u"not saved") != Text::npos; }),
              1)
        << c.name;
  }
}

TEST_F(RescueTest, ACopyIsNeverWrittenOverAnything) {
  const Text first = kDataFolder + kCopyName;
  const Text second = kDataFolder + u"trip (not saved 2018-03-07 14-05-09) (2).txt";
  h.Put(first, "an earlier copy");
  h.system.RemoveFolder(kStick);
  NewNote(h.state);
  EXPECT_EQ(h.File(first), "an earlier copy");
  EXPECT_EQ(h.File(second), "lost words old");
}

// Where nothing can be written, leaving would destroy the words: a new
// note, the open dialog and a drop do nothing, and a close shows the
// warning and keeps the window. Once a place takes the copy, the close
// goes on.
TEST_F(RescueTest, WhereNothingCanBeWrittenTheNoteIsNotLeftAndTheCloseIsRefused) {
  h.system.RemoveFolder(kStick);
  h.system.SetReadOnly(kDataFolder, true);
  h.system.SetDocumentsFolder(std::nullopt);
  h.system.SetPrivateDataFolder(std::nullopt);
  h.system.SetReadOnly(kTemporary, true);
  h.Put(kOtherNote, "other");

  NewNote(h.state);
  h.toolkit.AnswerDialogs([](const OpenDialogSpec&) { return kOtherNote; });
  OpenNote(h.state);
  h.toolkit.DropFiles({kOtherNote});
  EXPECT_EQ(h.state.shownPath, kStickNote);
  EXPECT_EQ(h.state.notePath, kStickNote);
  EXPECT_EQ(h.EditorText(), u"lost words old");
  EXPECT_TRUE(h.toolkit.Boxes().empty());  // nothing said for these

  bool refused = false;
  h.toolkit.Script([&] {
    // The loop goes on after the refused close.
    refused = true;
    ASSERT_EQ(h.toolkit.Boxes().size(), 1u);
    EXPECT_EQ(h.toolkit.Boxes()[0].caption, u"Error");
    EXPECT_EQ(h.toolkit.Boxes()[0].text,
              u"This note cannot be saved, and no copy of it could be made anywhere. "
              u"Orvel stays open so that your words are not lost.");
    EXPECT_FALSE(h.toolkit.FindWindowRecord(kMainWindow)->closed);
    h.toolkit.Type(u"more ");
    h.system.SetReadOnly(kTemporary, false);
    h.toolkit.RequestClose(kMainWindow);
  });
  EXPECT_EQ(h.Close(), 0);
  EXPECT_TRUE(refused);
  EXPECT_EQ(h.File(kTemporary + u"\\" + kCopyName), "lost words more old");
}

// The session's end cannot be refused: every place is tried, and nothing
// is said when none takes the copy.
TEST_F(RescueTest, TheEndOfTheSessionTriesEveryPlaceAndAsksNothing) {
  h.system.RemoveFolder(kStick);
  h.system.SetReadOnly(kDataFolder, true);
  h.system.SetReadOnly(kDocuments, true);
  h.system.SetReadOnly(kLocal, true);
  h.system.SetReadOnly(kTemporary, true);
  h.toolkit.EndSession();
  EXPECT_TRUE(h.toolkit.Boxes().empty());
  for (const Text& path : h.system.Listing()) EXPECT_EQ(path.find(u"not saved"), Text::npos);
}

// A copy of a note's words is never readable by more people than the note:
// a kept version and a rescue copy beside the note get the note's rights,
// a rescue copy anywhere else is private to the user.
TEST(Rescue, CopiesAreNoMoreReadableThanTheNote) {
  const struct {
    const char* name;
    unsigned note;
  } cases[] = {{"private note", 0600}, {"shared with the group", 0640}, {"readable by all", 0644}};
  for (const auto& c : cases) {
    Harness h;
    h.Put(kOtherNote, "old");
    h.system.SetPermissions(kOtherNote, c.note);
    h.Start({kOtherNote});
    h.Settle();
    h.toolkit.Type(u"mine ");
    h.Put(kOtherNote, "theirs");
    h.Tick();
    const Text kept = u"C:\\notes\\other (changed elsewhere 2018-03-07 14-05-09).txt";
    ASSERT_EQ(h.File(kept), "theirs") << c.name;
    EXPECT_EQ(h.system.Permissions(kept), c.note) << c.name;
    EXPECT_EQ(h.system.Permissions(kOtherNote), c.note) << c.name << ": the save keeps the note's rights";

    h.toolkit.Type(u"more ");
    h.system.SetReadOnly(kOtherNote, true);
    h.Close();
    const Text rescued = kDataFolder + u"other (not saved 2018-03-07 14-05-09).txt";
    ASSERT_EQ(h.File(rescued), "mine more old") << c.name;
    EXPECT_EQ(h.system.Permissions(rescued), 0600u) << c.name << ": away from the note, private";
  }
}

// A note whose name is near the file system's limit: its copy's name is
// shortened to fit, its stamp and extension kept, so the close is never
// trapped by a name that cannot be made.
TEST(Rescue, ACopyOfANoteWithALongNameGetsANameThatFits) {
  const Text stem(244, u'n');
  const Text note = kStick + u"\\" + stem + u".txt";
  Harness h;
  h.system.AddFolder(u"D:");
  h.system.AddFolder(kStick);
  h.Put(note, "old");
  h.Start({note});
  h.Settle();
  h.toolkit.Type(u"lost words ");
  h.system.RemoveFolder(kStick);
  EXPECT_EQ(h.Close(), 0);
  EXPECT_TRUE(h.toolkit.Boxes().empty());
  const Text copy = kDataFolder + Text(219, u'n') + u" (not saved 2018-03-07 14-05-09).txt";
  EXPECT_EQ(PathFileName(copy).size(), 255u);
  EXPECT_EQ(h.File(copy), "lost words old");
}

TEST(RescueCopyName, KeepsTheExtensionAndCountsFurtherAttempts) {
  const LocalDateTime time{2026, 12, 12, 17, 14, 3};
  const struct {
    Text note;
    int attempt;
    Text copy;
  } cases[] = {
      {u"E:\\trip.txt", 1, u"F:\\data\\trip (not saved 2026-12-12 17-14-03).txt"},
      {u"E:\\trip.txt", 2, u"F:\\data\\trip (not saved 2026-12-12 17-14-03) (2).txt"},
      {u"/media/u/stick/list.tar.orv", 1, u"F:\\data\\list.tar (not saved 2026-12-12 17-14-03).orv"},
      {u"E:\\README", 1, u"F:\\data\\README (not saved 2026-12-12 17-14-03)"},
      {u"E:\\.notes", 1, u"F:\\data\\.notes (not saved 2026-12-12 17-14-03)"},
      // Shortened to 255 bytes of UTF-8: the stem's end goes, a character
      // whole (here three bytes each, then a pair of surrogates), never the
      // stamp; an extension goes only where it alone is too long.
      {u"E:\\" + Text(250, u'a') + u".txt", 2,
       u"F:\\data\\" + Text(215, u'a') + u" (not saved 2026-12-12 17-14-03) (2).txt"},
      {u"E:\\" + Text(84, u'\u00E9') + u".txt", 1,
       u"F:\\data\\" + Text(84, u'\u00E9') + u" (not saved 2026-12-12 17-14-03).txt"},
      {u"E:\\" + Text(85, u'\u20AC') + u".md", 1,
       u"F:\\data\\" + Text(73, u'\u20AC') + u" (not saved 2026-12-12 17-14-03).md"},
      {u"E:\\" + Text(215, u'x') + u"\U0001F600\U0001F600.orv", 1,
       u"F:\\data\\" + Text(215, u'x') + u"\U0001F600 (not saved 2026-12-12 17-14-03).orv"},
      {u"E:\\n." + Text(250, u'e'), 1, u"F:\\data\\ (not saved 2026-12-12 17-14-03)." + Text(222, u'e')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RescueCopyName(u"F:\\data\\", c.note, time, c.attempt), c.copy) << TextToUtf8(c.note);
  }
}

}  // namespace
}  // namespace orvel
