// A disk that is slow or hangs (a USB stick, a network share): saves and
// looks for other writers run aside, typing goes on meanwhile, and leaving
// a note waits a bounded time before its words go to a rescue copy. The
// fake disk's delay runs on the fake clock; work aside lands at its end.
#include <algorithm>

#include "harness.h"
#include "leaving.h"
#include "notes/note_load.h"
#include "notes/note_save.h"
#include "notes/rescue.h"
#include "ui/commands.h"

namespace orvel {
namespace {

const Text kKept = u"D:\\stick\\trip (changed elsewhere 2018-03-07 14-05-09).txt";
const Text kPrivateCopy = u"C:\\Users\\u\\AppData\\Local\\Orvel\\" + kCopyName;
constexpr std::int64_t kDelay = 2000;  // each piece of disk work on the stick

// From then on the stick is slow.
struct SlowDiskTest : ::testing::Test {
  void SetUp() override {
    ShowNoteOnStick(h);
    h.system.SetDiskDelay(kDelay);
  }
  // Moves the clock as the user's time passes, timers firing on the way.
  void Wait(std::int64_t ms) { h.toolkit.Advance(ms); }
  std::int64_t Now() { return h.system.MonotonicMilliseconds(); }
  Harness h;
};

TEST_F(SlowDiskTest, KeysTypedDuringASaveAreShownAtOnceAndSavedByTheTickAfterIt) {
  h.toolkit.Type(u"a");
  h.Tick();  // the save of "aold" starts
  EXPECT_EQ(h.File(kStickNote), "old") << "still on its way";
  h.toolkit.Type(u"b");
  EXPECT_EQ(h.EditorText(), u"abold");
  EXPECT_EQ(h.Title(), u"Orvel - trip.txt* [5 ch] ");
  h.toolkit.Type(u"c");  // too soon after "b" to be counted at once
  EXPECT_EQ(h.Title(), u"Orvel - trip.txt* [5 ch] ");
  h.Tick();  // in flight still: this tick starts nothing, but the count catches up
  EXPECT_EQ(h.Title(), u"Orvel - trip.txt* [6 ch] ");
  EXPECT_EQ(h.system.AsideWorks(), 1);

  Wait(kDelay - kSavePeriod);  // the first save lands
  EXPECT_EQ(h.File(kStickNote), "aold");
  EXPECT_TRUE(h.state.marked) << "the disk does not hold what the editor shows";
  EXPECT_EQ(h.Title(), u"Orvel - trip.txt* [6 ch] ");

  h.Tick();  // the next tick saves the newer text, once
  EXPECT_EQ(h.system.AsideWorks(), 2);
  Wait(kDelay);
  EXPECT_EQ(h.File(kStickNote), "abcold");
  EXPECT_FALSE(h.state.marked);
  EXPECT_EQ(h.Title(), u"Orvel - trip.txt [6 ch] ");
  EXPECT_EQ(h.state.savedLength, 6);

  // A clean note is looked at aside as well, one look at a time.
  h.system.HangDisk(kStick);
  const int works = h.system.AsideWorks();
  for (int tick = 0; tick < 4; ++tick) h.Tick();
  EXPECT_LE(h.system.AsideWorks() - works, 1);
}

TEST_F(SlowDiskTest, ASaveThatFailsAfterTheUserTypedMoreKeepsTheMarkAndTheNextTickSavesAll) {
  h.toolkit.Type(u"a");
  h.Tick();
  h.system.SetReadOnly(kStickNote, true);  // before the save reaches the disk
  h.toolkit.Type(u"b");
  Wait(kDelay);
  EXPECT_EQ(h.File(kStickNote), "old");
  EXPECT_TRUE(h.state.marked);
  EXPECT_EQ(h.Title(), u"Orvel - trip.txt* [5 ch] ");

  h.system.SetReadOnly(kStickNote, false);
  h.Tick();
  Wait(kDelay);
  EXPECT_EQ(h.File(kStickNote), "abold");
  EXPECT_FALSE(h.state.marked);
}

// Leaving waits for the save in flight, then writes what was typed
// meanwhile: no rescue copy, nothing asked.
TEST(SlowDisk, LeavingWhileASaveIsInFlightWaitsForItAndSavesTheRest) {
  for (const LeavingWay& way : kLeavingWays) {
    SCOPED_TRACE(way.name);
    Harness h;
    ShowNoteOnStick(h);
    h.system.SetDiskDelay(1000);
    h.toolkit.Type(u"a");
    h.Tick();
    h.toolkit.Type(u"b");
    const std::int64_t before = h.system.MonotonicMilliseconds();
    way.leave(h);
    EXPECT_EQ(h.File(kStickNote), "abold");
    EXPECT_LE(h.system.MonotonicMilliseconds() - before, kLeaveWait + kPlaceWait);
    EXPECT_EQ(h.system.HungWorks(), 0);
    for (const Text& path : h.system.Listing()) EXPECT_EQ(path.find(u"not saved"), Text::npos);
    EXPECT_TRUE(h.toolkit.Boxes().empty());
    if (!way.ends) {
      EXPECT_NE(h.state.shownPath, kStickNote);
    }
  }
}

// A disk that hangs is waited for kLeaveWait at most; then the words go to
// a rescue copy in a place that answers, and the next start shows it. The
// note's own folder first: with the data folder on the hanging disk too,
// the copy goes on to Orvel's private folder.
TEST(SlowDisk, LeavingWhileTheDiskHangsPutsTheWordsInARescueCopyWithinTheBound) {
  const struct {
    const char* name;
    std::vector<Text> hung;
    Text copy;
    std::int64_t bound;  // the note's wait, and a second for each place or settings file that hangs
  } kDisks[] = {
      {"the note's disk hangs", {kStick}, kDataFolder + kCopyName, kLeaveWait},
      {"the data folder's disk hangs as well", {kStick, u"C:\\Tools"}, kPrivateCopy, kLeaveWait + 2 * kPlaceWait},
  };
  for (const auto& disk : kDisks) {
    for (const LeavingWay& way : kLeavingWays) {
      SCOPED_TRACE(std::string(disk.name) + ", then " + way.name);
      Harness h;
      ShowNoteOnStick(h);
      h.toolkit.Type(u"lost ");
      for (const Text& folder : disk.hung) h.system.HangDisk(folder);
      h.Tick();  // the save hangs
      h.toolkit.Type(u"words ");
      EXPECT_EQ(h.EditorText(), u"lost words old") << "typing goes on";
      h.Tick();
      h.Tick();

      const std::int64_t before = h.system.MonotonicMilliseconds();
      way.leave(h);
      EXPECT_LE(h.system.MonotonicMilliseconds() - before, disk.bound);
      EXPECT_EQ(h.File(kStickNote), "old");
      EXPECT_EQ(h.File(disk.copy), "lost words old");
      EXPECT_TRUE(h.toolkit.Boxes().empty()) << "a lasting copy is not told";
      if (!way.ends) {
        EXPECT_NE(h.state.shownPath, kStickNote) << "Orvel goes on";
        h.Close();
      }
      NextRun next(h.system);
      EXPECT_EQ(next.state.shownPath, disk.copy);
      EXPECT_EQ(next.toolkit.EditorText(), u"lost words old");
    }
  }
}

// Where every disk is slower than a place's wait (a machine busy writing),
// a place passed over still counts: its copy, the first to be whole, is
// the rescue copy, and no place is reported as taking nothing.
TEST(SlowDisk, APlacePassedOverAsSlowStillTakesTheWords) {
  for (const LeavingWay& way : kLeavingWays) {
    SCOPED_TRACE(way.name);
    Harness h;
    ShowNoteOnStick(h);
    h.system.RemoveFolder(kStick);
    h.system.SetDiskDelay(kPlaceWait * 3 / 2);
    h.toolkit.Type(u"lost ");
    way.leave(h);
    const auto copies = std::ranges::count_if(
        h.system.Listing(), [](const Text& path) { return path.find(u"not saved") != Text::npos; });
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(h.File(kDataFolder + kCopyName), "lost old");
    EXPECT_TRUE(h.toolkit.Boxes().empty());
    if (!way.ends) h.Close();
    h.system.SetDiskDelay(0);
    NextRun next(h.system);
    EXPECT_EQ(next.state.shownPath, kDataFolder + kCopyName);
  }
}

// The note left while its disk hung is nobody's business any more, but its
// file stays busy: the next note saves at once all the same.
TEST_F(SlowDiskTest, ANoteLeftOnAHangingDiskHoldsUpNoOtherNote) {
  h.system.SetDiskDelay(0);
  h.system.HangDisk(kStick);
  h.toolkit.Type(u"x");
  h.Tick();
  h.toolkit.AnswerDialogs([](const OpenDialogSpec&) { return kOtherNote; });
  OpenNote(h.state);
  ASSERT_EQ(h.state.shownPath, kOtherNote);
  h.toolkit.Type(u"y");
  h.Tick();
  EXPECT_EQ(h.File(kOtherNote), "yother");
  EXPECT_FALSE(h.state.marked);
  EXPECT_EQ(h.Title(), u"Orvel - other.txt [6 ch] ");
}

// Another writer's version that reaches the disk while Orvel's save is on
// its way is found by that save before it writes: the window's thread
// keeps it beside the note, and the save goes on with the newest text.
TEST_F(SlowDiskTest, AnotherWriterArrivingWhileASaveIsInFlightIsKeptBesideTheNote) {
  h.toolkit.Type(u"mine ");
  h.Tick();
  h.Put(kStickNote, "theirs");
  h.toolkit.Type(u"more ");
  Wait(kDelay);  // the save finds their version, and writes nothing
  EXPECT_EQ(h.File(kStickNote), "theirs");
  EXPECT_TRUE(h.state.marked);
  Wait(kDelay);  // their version kept, then the newest text saved
  EXPECT_EQ(h.File(kKept), "theirs");
  EXPECT_EQ(h.File(kStickNote), "mine more old");
  EXPECT_FALSE(h.state.marked);
  EXPECT_EQ(h.Title(), u"Orvel - trip.txt [13 ch] ");
  EXPECT_TRUE(h.toolkit.Boxes().empty());
}

// A version read by a look that was on its way while the user typed is not
// shown over their words: the next save keeps it beside the note.
TEST_F(SlowDiskTest, AVersionFoundWhileTheUserTypesIsNotShownButKept) {
  h.Tick();  // a look at the clean note starts
  h.Put(kStickNote, "theirs");
  h.toolkit.Type(u"mine ");
  Wait(kDelay);
  EXPECT_EQ(h.EditorText(), u"mine old");
  h.Tick();
  Wait(2 * kDelay);
  EXPECT_EQ(h.File(kKept), "theirs");
  EXPECT_EQ(h.File(kStickNote), "mine old");
  EXPECT_FALSE(h.state.marked);
}

// While the note is clean, a version written elsewhere is shown once the
// slow look has read it.
TEST_F(SlowDiskTest, AVersionWrittenElsewhereIsShownOnceTheSlowLookHasReadIt) {
  h.Put(kStickNote, "theirs");
  h.Tick();
  EXPECT_EQ(h.EditorText(), u"old");
  Wait(kDelay);
  EXPECT_EQ(h.EditorText(), u"theirs");
  EXPECT_EQ(h.Title(), u"Orvel - trip.txt [6 ch] ");
}

// The settings file on a disk that hangs holds up the close a second at
// most; the note itself was saved before.
TEST_F(SlowDiskTest, ASettingsFileOnAHangingDiskHoldsUpTheCloseASecondAtMost) {
  h.system.SetDiskDelay(0);
  h.toolkit.Type(u"a");
  h.Tick();
  h.system.HangDisk(u"C:\\Tools");
  const std::int64_t before = Now();
  EXPECT_EQ(h.Close(), 0);
  EXPECT_LE(Now() - before, kPlaceWait);
  EXPECT_EQ(h.File(kStickNote), "aold");
  EXPECT_EQ(h.system.HungWorks(), 1);
}

}  // namespace
}  // namespace orvel
