#include "notes/rescue.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "core/app_title.h"
#include "files/new_file.h"
#include "files/path_text.h"
#include "files/read_bytes.h"
#include "files/safe_replace.h"
#include "notes/errands.h"
#include "notes/locations.h"
#include "notes/note_hash.h"
#include "notes/note_rules.h"

namespace orvel {

namespace {

Text TemporaryFolderPath(System& system) { return AsFolderPath(system, system.TemporaryFolder().value_or(Text())); }

// The places, in order: the lasting ones first.
enum class Place { Data, Documents, Private, Temporary };
constexpr Place kRescuePlaces[] = {Place::Data, Place::Documents, Place::Private, Place::Temporary};

// The folder of a place, made where it is missing: the data folder when it
// went away (a user removed it while Orvel ran), Orvel's private folder on
// its first use. Empty where there is none.
Text ReachPlace(System& system, Place place, const Text& dataFolder) {
  switch (place) {
    case Place::Data:
      if (dataFolder.empty()) return {};
      CreateMissingFolder(system, dataFolder);
      return AsFolderPath(system, dataFolder);
    case Place::Documents: return DocumentsFolderPath(system);
    case Place::Private: return OrvelPrivateFolder(system, FolderMaking::IfMissing);
    case Place::Temporary: return TemporaryFolderPath(system);
  }
  return {};
}

// The record of rescue copies that no start has shown yet: one full path a
// line, in Orvel's private folder, which outlasts a data folder that is
// gone or cannot be written.
Text RecordPath(System& system, FolderMaking making) {
  const Text folder = OrvelPrivateFolder(system, making);
  return folder.empty() ? Text() : folder + u"rescue copies.txt";
}

std::vector<Text> ReadRecord(System& system, const Text& record) {
  std::vector<Text> copies;
  const FileBytes read = ReadFileBytes(system, record, kLargestNote, {});
  if (read.outcome != ReadOutcome::Read) return copies;
  const Text lines = Utf8ToText(read.bytes);
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find(u'\n', start);
    if (end == Text::npos) end = lines.size();
    if (end > start) copies.push_back(lines.substr(start, end - start));
    start = end + 1;
  }
  return copies;
}

void WriteRecord(System& system, const Text& record, const std::vector<Text>& copies) {
  if (copies.empty()) {
    system.RemoveFile(record);
    return;
  }
  Text lines;
  for (const Text& copy : copies) lines += copy + u"\n";
  ReplaceFileSafely(system, record, TextToUtf8(lines));
}

void RecordRescueCopy(System& system, const Text& copy) {
  const Text record = RecordPath(system, FolderMaking::IfMissing);
  if (record.empty()) return;
  std::vector<Text> copies = ReadRecord(system, record);
  copies.push_back(copy);
  WriteRecord(system, record, copies);
}

// The places' tries share this: the first whole copy is the rescue copy,
// and a try that finishes after it removes its own, so that the words are
// in one copy and one record.
class RescueRace {
 public:
  // True for the first copy only.
  bool Claim(std::size_t tryIndex, RescueCopy copy) {
    std::lock_guard lock(mutex_);
    if (winner_) return false;
    winner_ = tryIndex;
    copy_ = std::move(copy);
    return true;
  }
  std::optional<std::size_t> Winner() {
    std::lock_guard lock(mutex_);
    return winner_;
  }
  RescueCopy Copy() {
    std::lock_guard lock(mutex_);
    return copy_;
  }

 private:
  std::mutex mutex_;
  std::optional<std::size_t> winner_;
  RescueCopy copy_;
};

// How often the window's thread looks at the tries while it waits.
constexpr std::int64_t kRaceLook = 20;  // milliseconds

}  // namespace

Text RescueCopyName(TextView folder, TextView notePath, const LocalDateTime& time, int attempt) {
  return DatedCopyName(folder, PathFileName(notePath), u"not saved", time, attempt);
}

RescueCopy WriteRescueCopy(ProgramState& state) {
  System& system = state.system;
  // The note's own line breaks and mark, as a save would have written it.
  const auto bytes = std::make_shared<const std::string>(
      NoteBytesFor(state, state.toolkit.ControlText(kMainWindow, kEditor)));
  const LocalDateTime time = system.LocalTime();
  const Text note = SaveTarget(state);
  const auto race = std::make_shared<RescueRace>();
  std::vector<std::shared_ptr<AsideWork>> tries;
  // Each place is tried aside: one on a disk that hangs (often the note's
  // own) is passed over after a while and the next one tried, while the
  // tries passed over go on, as a place that was only slow may still be
  // the first to hold the words.
  const auto tryPlace = [&](Place place) {
    const std::size_t index = tries.size();
    tries.push_back(system.StartAside([&system, place, dataFolder = state.dataFolder, bytes, note, time, race, index] {
      if (race->Winner()) return;
      const Text folder = ReachPlace(system, place, dataFolder);
      if (folder.empty() || system.Inspect(folder).kind != PathKind::Folder) return;
      const Text copy = MakeNewFile(
          system, [&](int attempt) { return RescueCopyName(folder, note, time, attempt); },
          [&bytes](File& file) { return file.Write(*bytes) && file.FlushToDisk(); }, NewFileAccess::OwnerOnly);
      if (copy.empty()) return;  // this folder takes nothing: the next one
      if (!race->Claim(index, {copy, folder != TemporaryFolderPath(system)})) {
        system.RemoveFile(copy);  // the words are whole in another place's copy
        return;
      }
      // Beside the note, the copy is as private as the note; anywhere else
      // it stays private to the user.
      if (PathFolder(copy) == PathFolder(note)) system.LimitAccessLike(copy, note);
      RecordRescueCopy(system, copy);
    }));
  };
  std::size_t nextPlace = 0;
  std::int64_t passOver = 0;
  for (;;) {
    if (const auto winner = race->Winner()) {
      // Its record, for the next start, gets the place's time too.
      tries[*winner]->WaitDone(kPlaceWait);
      return race->Copy();
    }
    const std::int64_t now = system.MonotonicMilliseconds();
    const bool latestDone = !tries.empty() && tries.back()->Done();
    if (race->Winner()) continue;
    // The newest try declined (no folder, a full disk) or is passed over.
    if (tries.empty() || latestDone || now >= passOver) {
      if (nextPlace < std::size(kRescuePlaces)) {
        tryPlace(kRescuePlaces[nextPlace++]);
        passOver = now + kPlaceWait;
        continue;
      }
      // Every place tried: the last one's time is all the slow ones get.
      if (now >= passOver) return {};
    }
    const auto waiting = std::find_if(tries.begin(), tries.end(), [](const auto& work) { return !work->Done(); });
    if (waiting == tries.end()) return {};  // every place declined
    (*waiting)->WaitDone(std::min(kRaceLook, passOver - now));
  }
}

Text TakeRecordedRescueCopy(ProgramState& state) {
  System& system = state.system;
  // Only looked at: a start that finds no record makes no folder. A write
  // of the record that a power cut stopped was finished at the start.
  const Text record = RecordPath(system, FolderMaking::Never);
  if (record.empty() || system.Inspect(record).kind != PathKind::File) return {};
  std::vector<Text> copies = ReadRecord(system, record);
  // A copy the user removed or moved meanwhile is no longer waiting.
  std::erase_if(copies, [&system](const Text& copy) { return system.Inspect(copy).kind != PathKind::File; });
  // The newest first: the words the user left last.
  const Text newest = copies.empty() ? Text() : copies.back();
  if (!copies.empty()) copies.pop_back();
  WriteRecord(system, record, copies);
  return newest;
}

LeaveResult SecureNoteBeforeLeaving(ProgramState& state) {
  // A clean note has no write in flight (the mark clears only once a save
  // is done); a look for another writer is left to itself.
  if (!state.marked) return {Leaving::Safe, {}};
  // The write in flight first, then the last save, as the tick would
  // write it; the disk gets a few seconds in all. One that has not
  // answered by then is taken for one that cannot be written.
  const std::int64_t deadline = state.system.MonotonicMilliseconds() + kLeaveWait;
  const Text note = SaveTarget(state);
  if (SettleErrands(state, note, deadline) && state.marked) {
    SaveMarkedNote(state, SaveTime::Leaving);
    SettleErrands(state, note, deadline);
  }
  if (!state.marked) return {Leaving::Safe, {}};
  RescueCopy copy = WriteRescueCopy(state);
  if (copy.path.empty()) return {Leaving::Stuck, {}};
  return {Leaving::Rescued, std::move(copy)};
}

void ShowNoPlaceForTheWords(ProgramState& state) {
  state.toolkit.ShowMessageBox(u"Error",
                               u"This note cannot be saved, and no copy of it could be made anywhere. "
                               u"Orvel stays open so that your words are not lost.",
                               BoxIcon::Error);
}

void TellWhereTheWordsWent(ProgramState& state, const LeaveResult& left) {
  if (left.how == Leaving::Rescued && !left.rescue.lasting) {
    state.toolkit.ShowMessageBox(u"Error",
                                 u"This note could not be saved. Its words are in\n" + left.rescue.path +
                                     u"\nin the temporary folder, which may be emptied when the computer "
                                     u"restarts. Copy them somewhere safe.",
                                 BoxIcon::Error);
  }
}

}  // namespace orvel
