// Notes that other programs write, and files that are no notes: the whole
// program on the fake backend, with a file system that changes behind the
// program's back.
#include <optional>

#include "harness.h"
#include "notes/note_load.h"
#include "notes/note_rules.h"
#include "notes/note_save.h"
#include "notes/other_writers.h"
#include "platform/forwarding_system.h"
#include "ui/find_window.h"

namespace orvel {
namespace {

const Text kNote = u"C:\\notes\\shared.txt";
const Text kKept = u"C:\\notes\\shared (changed elsewhere 2018-03-07 14-05-09).txt";

// Everything in the notes folder that is not the note: the kept copies.
std::vector<Text> KeptCopies(const Harness& h) {
  std::vector<Text> kept;
  for (const Text& path : h.system.Listing()) {
    if (path.find(u"changed elsewhere") != Text::npos) kept.push_back(path);
  }
  return kept;
}

struct OtherWritersTest : ::testing::Test {
  void SetUp() override {
    h.Put(kNote, "first version");
    h.Start({kNote});
    h.Settle();
  }
  Harness h;
};

TEST_F(OtherWritersTest, AVersionWrittenElsewhereIsShownWhileTheEditorIsClean) {
  h.toolkit.Select(6, 9);
  h.Put(kNote, "second version, longer");
  h.Tick();
  EXPECT_EQ(h.EditorText(), u"second version, longer");
  EXPECT_EQ(h.Title(), u"Orvel - shared.txt [22 ch] ");
  EXPECT_EQ(h.state.savedLength, 22);
  EXPECT_FALSE(h.state.marked);
  const auto* editor = h.toolkit.FindControl(kMainWindow, kEditor);
  EXPECT_EQ(editor->selectionStart, 6) << "the selection stays where it was";
  EXPECT_EQ(editor->selectionEnd, 9);
  EXPECT_EQ(h.File(kNote), "second version, longer") << "following writes nothing";
  EXPECT_TRUE(KeptCopies(h).empty());
  EXPECT_TRUE(h.toolkit.Boxes().empty());

  // Shorter than the caret's place: the caret ends at the end.
  h.toolkit.Select(20, 20);
  h.Put(kNote, "third");
  h.Tick();
  EXPECT_EQ(h.EditorText(), u"third");
  EXPECT_EQ(h.toolkit.FindControl(kMainWindow, kEditor)->selectionStart, 5);
  // Typing goes on from the new version.
  h.toolkit.Type(u"!");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "third!");
  EXPECT_TRUE(KeptCopies(h).empty());
}

TEST_F(OtherWritersTest, ComingBackToTheProgramShowsTheNewVersionAtOnce) {
  ShowFind(h.state);  // another window of ours is active meanwhile
  h.Put(kNote, "written while away");
  h.toolkit.ActivateWindow(kMainWindow);  // no tick in between
  EXPECT_EQ(h.EditorText(), u"written while away");
  EXPECT_EQ(h.Title(), u"Orvel - shared.txt [18 ch] ");
}

TEST_F(OtherWritersTest, UnsavedTextAndAVersionFromElsewhereAreBothKept) {
  h.toolkit.Select(0, 0);
  h.toolkit.Type(u"mine: ");
  h.Put(kNote, "theirs");  // arrives before the tick
  h.Tick();
  EXPECT_EQ(h.File(kNote), "mine: first version");
  EXPECT_EQ(h.File(kKept), "theirs");
  EXPECT_EQ(h.Title(), u"Orvel - shared.txt [19 ch] ");
  EXPECT_TRUE(h.toolkit.Boxes().empty()) << "nothing is asked";
  // The next save is an ordinary one again.
  h.toolkit.Type(u"+");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "mine: +first version");
  EXPECT_EQ(KeptCopies(h).size(), 1u);

  // Another clash in the same second gets a name of its own.
  h.Settle();
  h.toolkit.Type(u"#");
  h.Put(kNote, "theirs again");
  h.Tick();
  EXPECT_EQ(h.File(kKept), "theirs") << "a kept copy is never overwritten";
  EXPECT_EQ(h.File(u"C:\\notes\\shared (changed elsewhere 2018-03-07 14-05-09) (2).txt"), "theirs again");
}

TEST_F(OtherWritersTest, AFileOnlyTouchedElsewhereIsNoOtherVersion) {
  h.Put(kNote, "first version");  // the same bytes written again
  h.Tick();
  h.toolkit.Type(u"x");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "xfirst version");
  EXPECT_TRUE(KeptCopies(h).empty());
}

// Another version of the same size with the same modification time: put
// in place by a rename (another file: its identity tells), or written in
// place with the time set back (only its bytes tell). While the editor is
// clean it is followed; once the user has typed, it is kept beside the
// note before the save, never written over.
TEST(OtherWriters, AVersionOfTheSameSizeAndTimeIsSeenAndNeverWrittenOver) {
  const struct {
    const char* name;
    void (*put)(FakeSystem&, const Text&, std::string);
  } cases[] = {
      {"renamed into place", [](FakeSystem& s, const Text& p, std::string b) { s.PutInPlaceKeepingTime(p, std::move(b)); }},
      {"written in place", [](FakeSystem& s, const Text& p, std::string b) { s.WriteKeepingTime(p, std::move(b)); }},
  };
  for (const auto& c : cases) {
    {
      Harness h;
      h.Put(kNote, "first version");
      h.Start({kNote});
      h.Settle();
      const FileStamp before = h.system.Inspect(kNote);
      c.put(h.system, kNote, "other version");  // 13 bytes, as the first
      EXPECT_EQ(h.system.Inspect(kNote).modified, before.modified) << c.name;
      h.Tick();
      EXPECT_EQ(h.EditorText(), u"other version") << c.name << ": followed while clean";
    }
    Harness h;
    h.Put(kNote, "first version");
    h.Start({kNote});
    h.Settle();
    h.toolkit.Type(u"my ");
    c.put(h.system, kNote, "other version");
    h.Tick();
    EXPECT_EQ(h.File(kNote), "my first version") << c.name;
    EXPECT_EQ(h.File(kKept), "other version") << c.name << ": kept beside the note";
  }
}

TEST_F(OtherWritersTest, ANoteRemovedElsewhereIsWrittenAgainAtTheNextSave) {
  h.system.RemoveFile(kNote);
  h.Tick();
  EXPECT_EQ(h.EditorText(), u"first version") << "the editor keeps the text";
  h.toolkit.Type(u"x");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "xfirst version");
}

TEST(OtherWriters, AVersionTheEditorCannotHoldWholeIsLeftAloneUntilTheUserTypes) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"larger than any note", std::string(static_cast<std::size_t>(kLargestNote) + 1, 'x')},
      {"a zero byte", std::string("a\0b", 3)},
      {"UTF-16 of an odd size", std::string("\xFF\xFE" "a\0b", 5)},
  };
  for (const auto& c : cases) {
    Harness h;
    h.Put(kNote, "shown");
    h.Start({kNote});
    h.Settle();
    h.Put(kNote, c.bytes);
    h.Tick();
    h.Tick();
    EXPECT_EQ(h.EditorText(), u"shown") << c.name;
    EXPECT_EQ(h.Title(), u"Orvel - shared.txt [5 ch] ") << c.name;
    EXPECT_EQ(h.File(kNote), c.bytes) << c.name << ": not written while clean";
    EXPECT_TRUE(h.toolkit.Boxes().empty()) << c.name;
    // What is typed then is saved, with that version kept beside it first.
    h.toolkit.Type(u">");
    h.Tick();
    EXPECT_EQ(h.File(kNote), ">shown") << c.name;
    EXPECT_EQ(h.File(kKept), c.bytes) << c.name;
  }
}

// Two programs on one note, each with its own editor and the same disk.
struct TwoOrvels {
  explicit TwoOrvels(std::string bytes) {
    LayOutMachine(system);
    system.AddFile(kNote, std::move(bytes));
    StartUp(a, lineA);
    StartUp(b, lineB);
    system.AdvanceMilliseconds(1000);
  }
  FakeSystem system{u'\\'};
  FakeToolkit toolkitA{system}, toolkitB{system};
  ProgramState a{toolkitA, system}, b{toolkitB, system};
  CommandLine lineA{{kNote}}, lineB{{kNote}};
};

TEST(OtherWriters, TwoOrvelsOnOneNoteLoseNoWord) {
  TwoOrvels two("start");
  auto& [system, toolkitA, toolkitB, a, b, lineA, lineB] = two;
  toolkitA.Type(u"alpha ");
  toolkitB.Type(u"beta ");
  AutoSave(a);  // A saves first
  AutoSave(b);  // B finds A's version on disk and keeps it
  AutoSave(a);  // A is clean: it follows B
  std::string onDisk;
  for (const Text& path : system.Listing()) onDisk += system.FileBytes(path).value_or("") + "|";
  EXPECT_NE(onDisk.find("alpha start"), std::string::npos) << onDisk;
  EXPECT_NE(onDisk.find("beta start"), std::string::npos) << onDisk;
  EXPECT_EQ(system.FileBytes(kNote), "beta start");
  EXPECT_EQ(toolkitA.EditorText(), u"beta start") << "A shows the note as it is now";
}

// Another writer changed other lines than the user: the note becomes the
// merge of both, saved at once, with no copy; the editor shows it, the caret
// on its line, and the merge is one step of the editor's undo.
struct MergingTest : ::testing::Test {
  void Open(std::string bytes) {
    h.Put(kNote, std::move(bytes));
    h.Start({kNote});
    h.Settle();
  }
  int Caret() { return h.toolkit.FindControl(kMainWindow, kEditor)->selectionStart; }
  Harness h;
};

TEST_F(MergingTest, AShareThatDropsComesBackWithAnotherWritersLine) {
  Open("shopping\nmilk\nbread\n");
  h.toolkit.Select(13, 13);  // after "milk"
  h.toolkit.Type(u" x2");
  h.system.RemoveFolder(u"C:\\notes");  // the share is gone
  h.Tick();
  h.Tick();
  EXPECT_TRUE(h.state.marked);
  // It comes back with a colleague's line.
  h.system.CreateFolder(u"C:\\notes");
  h.Put(kNote, "shopping\nmilk\nbread\neggs\n");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "shopping\nmilk x2\nbread\neggs\n");
  EXPECT_EQ(h.EditorText(), u"shopping\r\nmilk x2\r\nbread\r\neggs\r\n");
  EXPECT_TRUE(KeptCopies(h).empty());
  EXPECT_FALSE(h.state.marked);
  EXPECT_EQ(h.Title(), u"Orvel - shared.txt [32 ch] ");
  EXPECT_EQ(Caret(), 16) << "the caret stays after what was typed";
  // Typing goes on there, and the next save is an ordinary one.
  h.toolkit.Type(u"!");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "shopping\nmilk x2!\nbread\neggs\n");
  EXPECT_TRUE(KeptCopies(h).empty());
}

TEST_F(MergingTest, ASyncClientsVersionWithinTheTickIsMergedAndTheCaretKeepsItsLine) {
  Open("a\nb\nc\nd\n");
  h.toolkit.Select(7, 7);  // the end of "d"
  h.toolkit.Type(u"!");
  // Within the 800 ms after the key: a line added above the caret in the
  // other writer's own line break, and one changed.
  h.Put(kNote, "new first\r\na\nB\nc\nd\n");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "new first\r\na\nB\nc\nd!\n");
  EXPECT_EQ(h.EditorText(), u"new first\r\na\r\nB\r\nc\r\nd!\r\n");
  EXPECT_TRUE(KeptCopies(h).empty());
  EXPECT_EQ(Caret(), 18) << "moved down by the line inserted above it, on its column";
  EXPECT_EQ(h.Title(), u"Orvel - shared.txt [24 ch] ");
  // The user's undo takes back the merge alone.
  h.toolkit.PressKey(Ctrl('Z'));
  EXPECT_EQ(h.EditorText(), u"a\r\nb\r\nc\r\nd!\r\n");
}

TEST_F(MergingTest, TheCloseMergesAsTheTickDoes) {
  Open("one\ntwo\nthree\n");
  h.toolkit.Select(0, 0);
  h.toolkit.Type(u"[");
  h.Put(kNote, "one\ntwo\nthree]\n");
  EXPECT_EQ(h.Close(), 0);
  EXPECT_EQ(h.File(kNote), "[one\ntwo\nthree]\n");
  EXPECT_TRUE(KeptCopies(h).empty());
}

// Both changed the same line, or lines next to each other: the other
// version is kept whole beside the note, and the note keeps the user's text
// with those of the other version's changes that touch none of the user's.
TEST_F(MergingTest, ATrueConflictKeepsTheOtherVersionWholeBesideTheNote) {
  Open("a\nb\nc\nd\ne\n");
  h.toolkit.Select(3, 3);  // after "b"
  h.toolkit.Type(u" mine");
  h.Put(kNote, "a\nb theirs\nc\nd\nE\n");
  h.Tick();
  EXPECT_EQ(h.File(kKept), "a\nb theirs\nc\nd\nE\n");
  EXPECT_EQ(h.File(kNote), "a\nb mine\nc\nd\nE\n");
  EXPECT_EQ(h.EditorText(), u"a\r\nb mine\r\nc\r\nd\r\nE\r\n");
  EXPECT_FALSE(h.state.marked);
  EXPECT_EQ(Caret(), 8);
  // Neighbouring lines, nothing else: the note is the user's text alone.
  h.Settle();
  h.toolkit.Select(0, 0);
  h.toolkit.Type(u"A");
  h.Put(kNote, "a\nB\nc\nd\nE\n");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "Aa\nb mine\nc\nd\nE\n");
  EXPECT_EQ(KeptCopies(h).size(), 2u);
}

// Two programs on one note, each typing on its own line within one tick:
// both lines end up in the note and in both editors, and nothing is kept.
TEST(OtherWriters, TwoOrvelsTypingOnTheirOwnLinesMerge) {
  TwoOrvels two("first\r\n\r\nlast");
  auto& [system, toolkitA, toolkitB, a, b, lineA, lineB] = two;
  toolkitA.Select(5, 5);
  toolkitA.Type(u" alpha");
  toolkitB.Select(11, 11);
  toolkitB.Type(u" beta");
  AutoSave(a);
  AutoSave(b);  // B merges A's version into its own
  AutoSave(a);  // A is clean: it follows
  EXPECT_EQ(system.FileBytes(kNote), "first alpha\r\n\r\nlast beta");
  EXPECT_EQ(toolkitA.EditorText(), u"first alpha\r\n\r\nlast beta");
  EXPECT_EQ(toolkitB.EditorText(), u"first alpha\r\n\r\nlast beta");
  for (const Text& path : system.Listing()) EXPECT_EQ(path.find(u"changed elsewhere"), Text::npos);
}

TEST(OtherWriters, KeptCopiesSayWhatTheyAreAndKeepTheExtension) {
  const LocalDateTime time{2026, 12, 11, 15, 50, 7};
  const struct {
    const char16_t* note;
    int attempt;
    const char16_t* kept;
  } cases[] = {
      {u"/home/u/shared.txt", 1, u"/home/u/shared (changed elsewhere 2026-12-11 15-50-07).txt"},
      {u"C:\\n\\a.b.orv", 2, u"C:\\n\\a.b (changed elsewhere 2026-12-11 15-50-07) (2).orv"},
      {u"/home/u/.bashrc", 1, u"/home/u/.bashrc (changed elsewhere 2026-12-11 15-50-07)"},
      {u"notes", 1, u"notes (changed elsewhere 2026-12-11 15-50-07)"},
  };
  for (const auto& c : cases) EXPECT_EQ(KeptCopyName(c.note, time, c.attempt), c.kept) << TextToUtf8(c.note);
}

// Files as they really are: links, pipes and devices, files that lie about
// their size, full disks and names planted where the temporary file goes.
TEST(FilesAsTheyAre, ASaveThroughALinkWritesItsTargetAndTheLinkStays) {
  const struct {
    const char* name;
    const char16_t* target;
    bool targetExists;
  } cases[] = {
      {"relative", u"real.txt", true},
      {"absolute", u"C:\\notes\\real.txt", true},
      {"target not there yet", u"real.txt", false},
  };
  for (const auto& c : cases) {
    Harness h;
    const Text real = u"C:\\notes\\real.txt", link = u"C:\\notes\\link.txt";
    if (c.targetExists) h.Put(real, "real");
    h.system.AddLink(link, c.target);
    h.Start({link});
    h.toolkit.Type(u"+");
    h.Tick();
    EXPECT_EQ(h.system.LinkAt(link), Text(c.target)) << c.name << ": the link is still a link";
    EXPECT_EQ(h.File(real), c.targetExists ? "+real" : "+") << c.name;
    for (const Text& path : h.system.Listing()) {
      EXPECT_EQ(path.find(u".orvel-save"), Text::npos) << c.name << ": " << TextToUtf8(path);
    }
  }
}

// A note with a second name (a hard link) keeps it: both names show the
// saved text, and no copy is left behind. A save of such a note that a
// crash cut short, in place, left the whole new text beside it; the next
// load finishes the write from it before anything is shown.
TEST(FilesAsTheyAre, ANoteWithOtherNamesKeepsThemAndACutShortWriteIsFinished) {
  const Text other = u"C:\\notes\\also.txt";
  const Text whole = u"C:\\notes\\.shared.txt.orvel-whole";
  {
    Harness h;
    h.Put(kNote, "old");
    h.system.AddHardLink(other, kNote);
    h.system.SetPermissions(kNote, 0600);
    h.Start({kNote});
    h.Settle();
    h.toolkit.Type(u"new ");
    h.Tick();
    EXPECT_FALSE(h.state.marked);
    EXPECT_EQ(h.File(kNote), "new old");
    EXPECT_EQ(h.File(other), "new old");
    EXPECT_EQ(h.system.LinkCount(kNote), 2);
    EXPECT_EQ(h.system.Permissions(other), 0600u);
    EXPECT_EQ(h.File(whole), "<no file>");
  }
  Harness h;
  h.Put(kNote, "half writ");
  h.system.AddHardLink(other, kNote);
  h.Put(whole, "the whole new text");
  h.Start({kNote});
  EXPECT_EQ(h.EditorText(), u"the whole new text");
  EXPECT_EQ(h.File(other), "the whole new text");
  EXPECT_EQ(h.File(whole), "<no file>");
}

TEST(FilesAsTheyAre, APipeOrADeviceIsNoNote) {
  Harness h;
  const Text device = u"C:\\notes\\zero";
  h.system.AddSpecial(device);
  h.Start({device});
  ASSERT_EQ(h.toolkit.Boxes().size(), 1u) << "the warning, as for a note too large";
  EXPECT_EQ(h.toolkit.Boxes()[0].text, u"Unsupported format or size");
  EXPECT_EQ(h.state.notePath, kFirstNote) << "then a new note";
  EXPECT_EQ(h.system.WriteOpens(device), 0);
  // Dropped later: the same warning, and the note shown stays.
  h.toolkit.DropFiles({device});
  EXPECT_EQ(h.toolkit.Boxes().size(), 2u);
  EXPECT_EQ(h.state.notePath, kFirstNote);
  // A save never writes over one: a note that became a device stays marked.
  h.system.AddSpecial(kFirstNote);
  h.toolkit.Type(u"x");
  h.Tick();
  EXPECT_TRUE(h.state.marked);
  EXPECT_EQ(h.system.Inspect(kFirstNote).kind, PathKind::Special);
}

TEST(FilesAsTheyAre, ReadsStopOneBytePastTheLimitWhateverSizeTheFileClaims) {
  const struct {
    const char* name;
    std::size_t bytes;
    bool loads;
  } cases[] = {
      {"small", 100, true},
      {"past a note's limit", 65537, true},
      {"past any note", static_cast<std::size_t>(kLargestNote) + 1, false},
      {"far past any note", static_cast<std::size_t>(kLargestNote) + (1 << 22), false},
  };
  for (const auto& c : cases) {
    Harness h;
    h.Put(kNote, "shown");
    h.Start({kNote});
    const Text liar = u"C:\\notes\\growing.log";
    h.Put(liar, std::string(c.bytes, 'x'));
    h.system.SetClaimedSize(liar, 0);
    h.toolkit.DropFiles({liar});
    EXPECT_EQ(h.state.notePath, c.loads ? liar : kNote) << c.name;
    EXPECT_EQ(h.toolkit.Boxes().size(), c.loads ? 0u : 1u) << c.name;
    EXPECT_EQ(h.EditorText().size(), c.loads ? c.bytes : 5u) << c.name;
  }
}

TEST(FilesAsTheyAre, ASaveOnAFullDiskLeavesTheNoteAsItWasAndMarked) {
  const Text other = u"C:\\notes\\also.txt";
  const struct {
    const char* name;
    bool secondName;      // written in place, after its whole copy
    bool folderWritable;  // else no file can be made beside the note: its whole copy goes to Orvel's folder
  } cases[] = {
      {"temporary file", false, true},
      {"in place, a note with a second name", true, true},
      {"no file can be made beside the note", false, false},
  };
  for (const auto& c : cases) {
    Harness h;
    h.Put(kNote, "old text");
    if (c.secondName) h.system.AddHardLink(other, kNote);
    h.Start({kNote});
    h.Settle();
    h.system.SetReadOnly(u"C:\\notes", !c.folderWritable);
    // Room for the temporary file, but not for the note to grow in place
    // beside its whole copy; without the whole copy, not even for that.
    std::size_t used = 0;
    for (const Text& path : h.system.Listing()) used += h.system.FileBytes(path).value_or("").size();
    h.system.SetDiskCapacity(used + (c.secondName ? 38 + 10 : 12));
    h.toolkit.Type(u"a much longer text than fits: ");
    h.Tick();
    EXPECT_EQ(h.File(kNote), "old text") << c.name;
    EXPECT_TRUE(h.state.marked) << c.name;
    EXPECT_EQ(h.Title(), u"Orvel - shared.txt* [38 ch] ") << c.name;
    for (const Text& path : h.system.Listing()) {
      EXPECT_FALSE(path.ends_with(u".orvel-save") || path.ends_with(u".orvel-whole")) << c.name << ": " << TextToUtf8(path);
    }
    // Room again: the next tick saves.
    h.system.SetDiskCapacity(static_cast<std::size_t>(-1));
    h.Tick();
    const std::string expected = "a much longer text than fits: old text";
    EXPECT_EQ(h.File(kNote), expected) << c.name;
    if (c.secondName) {
      EXPECT_EQ(h.File(other), expected) << c.name;
    }
    EXPECT_FALSE(h.state.marked) << c.name;
    for (const Text& path : h.system.Listing()) {
      EXPECT_EQ(path.find(u".orvel-"), Text::npos) << c.name << ": " << TextToUtf8(path);
    }
  }
}

TEST(FilesAsTheyAre, TheTemporaryFileIsAlwaysANewOneOfOrvelsOwn) {
  const Text temp = u"C:\\notes\\.shared.txt.orvel-save";
  const Text victim = u"C:\\notes\\victim.txt";
  const struct {
    const char* name;
    bool planted;  // a link someone put there, else one left by a kill
  } cases[] = {{"left by a kill", false}, {"a planted link", true}};
  for (const auto& c : cases) {
    Harness h;
    h.Put(kNote, "note");
    h.Put(victim, "victim");
    if (c.planted) {
      h.system.AddLink(temp, victim);
    } else {
      h.Put(temp, "half a sa");
    }
    h.Start({kNote});
    h.toolkit.Type(u"+");
    h.Tick();
    EXPECT_EQ(h.File(kNote), "+note") << c.name;
    EXPECT_EQ(h.File(victim), "victim") << c.name;
    EXPECT_EQ(h.system.Inspect(temp).kind, PathKind::Missing) << c.name;
    EXPECT_FALSE(h.system.LinkAt(temp)) << c.name;
  }
}


// A removal that a power cut took back: the copy stays on the disk.
class AwayCopiesStay final : public ForwardingSystem {
 public:
  using ForwardingSystem::ForwardingSystem;
  bool RemoveFile(const Text& path) override {
    return path.ends_with(u".orvel-away") || ForwardingSystem::RemoveFile(path);
  }
};

TEST(FilesAsTheyAre, AnAwayCopyLeftBehindNeverTakesBackANewerNote) {
  FakeSystem machine{u'\\'};
  LayOutMachine(machine);
  machine.AddFile(kNote, "old text");
  AwayCopiesStay disk(machine);
  FakeToolkit toolkit(machine);
  ProgramState state(toolkit, disk);
  CommandLine line({kNote});
  StartUp(state, line);
  machine.AdvanceMilliseconds(1000);
  // Saved through a copy in Orvel's folder, which stays.
  machine.SetReadOnly(u"C:\\notes", true);
  toolkit.Type(u"first ");
  toolkit.Advance(kSavePeriod);
  ASSERT_EQ(machine.FileBytes(kNote), "first old text");
  std::size_t stayed = 0;
  for (const Text& path : machine.Listing()) stayed += path.ends_with(u".orvel-away") ? 1 : 0;
  ASSERT_EQ(stayed, 1u);
  // The folder takes new files again: the next save replaces the note.
  machine.SetReadOnly(u"C:\\notes", false);
  toolkit.Type(u"second ");
  toolkit.Advance(kSavePeriod);
  ASSERT_EQ(machine.FileBytes(kNote), "first second old text");
  EXPECT_FALSE(state.marked);

  NextRun next(machine);
  EXPECT_EQ(machine.FileBytes(kNote), "first second old text");
  // Not thrown away unseen either: it stays, unused.
  std::size_t kept = 0;
  for (const Text& path : machine.Listing()) kept += path.ends_with(u".orvel-away") ? 1 : 0;
  EXPECT_EQ(kept, 1u);
}

}  // namespace
}  // namespace orvel
