#include "notes/note_save.h"

#include <cstdlib>

#include "core/app_title.h"
#include "core/number_text.h"
#include "files/path_text.h"
#include "files/safe_replace.h"
#include "notes/errands.h"
#include "notes/locations.h"
#include "notes/note_encoder.h"
#include "notes/note_hash.h"
#include "notes/note_rules.h"
#include "notes/note_text.h"
#include "notes/other_writers.h"

namespace orvel {

namespace {

constexpr std::int64_t kChangeThrottle = 200;  // milliseconds

std::int32_t MillisecondClock(System& system) { return Low32(system.MonotonicMilliseconds()); }

}  // namespace

const Text& SaveTarget(const ProgramState& state) {
  return state.shownPath.empty() ? state.notePath : state.shownPath;
}

Text TitleBar(TextView fileName, std::int64_t length, bool modified, std::optional<PastLimit> past) {
  Text title = Text(kAppTitle) + u" - " + Text(fileName) + (modified ? u"* [" : u" [") + DecimalText(length) + u" ch";
  if (past) title += u", " + DecimalText(past->bytes) + u" bytes, over " + DecimalText(past->limit);
  return title + u"] ";
}

// The editor's own counts, not its text: a key costs the same in a note of
// any size.
std::int32_t TextLength(ProgramState& state) {
  return static_cast<std::int32_t>(state.toolkit.ControlTextLength(kMainWindow, kEditor));
}

void SetNoteTitle(ProgramState& state, bool modified) {
  // The user learns that the note is past its limit from the title, which
  // takes no key from them. Characters are counted at every change, bytes
  // at every load and save: a note of many-byte characters passes the limit
  // in bytes first.
  const std::int32_t length = TextLength(state);
  const std::int64_t limit = TextLimit(state.notePath);
  const auto bytes = static_cast<std::int64_t>(state.image.bytes.size());
  std::optional<PastLimit> past;
  if (length > limit || bytes > limit) past = PastLimit{bytes, limit};
  state.toolkit.SetTitle(kMainWindow, TitleBar(PathFileName(state.notePath), length, modified, past));
  state.titleMarked = modified;
}

void TrackChange(ProgramState& state) {
  // Every change marks the note, whatever its length and however soon it
  // follows the last one: nothing typed may go unsaved.
  state.marked = true;
  ++state.changes;
  const std::int64_t now = MillisecondClock(state.system);
  if (std::llabs(now - state.lastChangeCheck) <= kChangeThrottle) {
    // Too soon to count the text again. A clean title still turns
    // marked at once; a marked one catches up with the next measured change
    // or the tick.
    if (!state.titleMarked) SetNoteTitle(state, true);
    return;
  }
  SetNoteTitle(state, true);
  state.lastChangeCheck = MillisecondClock(state.system);
}

void ShowSizeWarning(ProgramState& state) {
  // While the box is open, ticks start neither another save nor another box.
  state.warningOpen = true;
  state.toolkit.ShowMessageBox(u"Error", u"Unsupported format or size", BoxIcon::Error);
  state.warningOpen = false;
}

std::string NoteBytesFor(const ProgramState& state, const Text& text) {
  // The image always matches (it was checked when it was taken); were it
  // ever not to, the words still go to disk, in the plain form.
  std::optional<std::string> edited = EncodeEditedNote(state.image.bytes, state.image.shown, text, state.system.LegacyCharset());
  return edited ? std::move(*edited) : EncodeNoteFile(text);
}

namespace {

enum class SaveOutcome { Saved, OtherVersion, Held, Failed };

// Another writer's version that a save replaces: kept beside the note
// first, or already merged into the text the save writes.
struct Replaced {
  OtherVersion version;
  bool merged = false;
};

// A save as it runs aside: what it was given, and what it found.
struct SaveJob {
  Text path;
  std::string bytes;
  NoteVersion version;            // as remembered; moved on when touched, kept or merged
  std::optional<Replaced> other;  // another writer's version the save may replace
  WhenHeld whenHeld = WhenHeld::Fail;
  SaveOutcome outcome = SaveOutcome::Failed;
  FileStamp written;
  OtherVersion found;  // the version found on disk, where it is another writer's
};

// Aside: the version check, then the safe replace, as one save.
void RunSave(System& system, SaveJob& job) {
  if (job.other && job.other->merged) {
    // Its changes are in the text: it is what the save replaces.
    job.version.stamp = job.other->version.stamp;
    job.version.hash = NoteHash(job.other->version.bytes);
  } else if (job.other && !KeepVersionBeside(system, job.path, job.other->version, job.version)) {
    return;
  }
  switch (CheckNoteVersion(system, job.path, job.version, job.found)) {
    case VersionCheck::Other: job.outcome = SaveOutcome::OtherVersion; return;
    case VersionCheck::Failed: return;
    case VersionCheck::Same: break;
  }
  const ReplaceWay way{job.whenHeld, [&system] { return OrvelPrivateFolder(system, FolderMaking::IfMissing); }};
  switch (SafeReplace(system, job.path, job.bytes, way, &job.written)) {
    case ReplaceResult::Replaced: job.outcome = SaveOutcome::Saved; return;
    case ReplaceResult::Held: job.outcome = SaveOutcome::Held; return;
    case ReplaceResult::Failed: return;
  }
}

// The text a save writes, where it is not the editor's text encoded as
// the note's: a merge, with the bytes each line came with.
struct Written {
  Text text;
  std::string bytes;
};

void StartSave(ProgramState& state, SaveTime when, std::optional<Replaced> other,
               std::optional<Written> written = std::nullopt);

// Another writer's version was found where the save was to go. Where the
// two changed different lines, the editor shows the merge, and the merge
// is saved over that version. Otherwise that version is kept beside the
// note, the editor takes those of its changes that touch none of the
// user's, and the newest text is saved.
void TakeInOtherVersion(ProgramState& state, OtherVersion other) {
  const Text text = state.toolkit.ControlText(kMainWindow, kEditor);
  LineMerge merge = MergeOtherVersion(state, NoteBytesFor(state, text), other.bytes);
  std::optional<Text> shown;
  if (merge.clean || merge.tookTheirs) shown = ShowMerge(state, text, merge.bytes);
  const bool merged = merge.clean && shown;
  std::optional<Written> written;
  if (shown) written = Written{std::move(*shown), std::move(merge.bytes)};
  StartSave(state, SaveTime::Tick, Replaced{std::move(other), merged}, std::move(written));
}

// On the window's thread, with what the save found. `text` is the editor's
// text it wrote; `changes` the count of changes then.
void FinishSave(ProgramState& state, SaveJob& job, const NoteVersion& before, std::uint64_t changes, Text text) {
  // The note was loaded again meanwhile: this save was about a text that
  // is no longer shown.
  if (state.version != before) return;
  state.version = job.version;  // the note touched, or another version kept beside it
  if (job.outcome != SaveOutcome::Held) {
    state.heldPath.clear();
  } else if (state.heldPath != job.path) {
    state.heldPath = job.path;
    state.heldSince = state.system.MonotonicMilliseconds();
  }
  switch (job.outcome) {
    case SaveOutcome::Saved: {
      const auto length = static_cast<std::int32_t>(text.size());
      RememberVersion(state, job.written, std::move(job.bytes), std::move(text));
      state.savedLength = length;
      // Keys typed while the save was in flight keep the mark: the next
      // tick saves them.
      if (state.changes == changes) state.marked = false;
      SetNoteTitle(state, state.marked);
      return;
    }
    case SaveOutcome::OtherVersion:
      // Another writer's version is on disk. What becomes of it is decided
      // here, and the save goes on at once. One that came even after that
      // waits for the next tick.
      if (!job.other) {
        TakeInOtherVersion(state, std::move(job.found));
        return;
      }
      break;
    case SaveOutcome::Held:
    case SaveOutcome::Failed: break;
  }
  // Nothing reached the disk: the note stays marked for the next tick, and
  // the count in the title catches up with the text.
  SetNoteTitle(state, true);
}

void StartSave(ProgramState& state, SaveTime when, std::optional<Replaced> other, std::optional<Written> written) {
  const Text& path = SaveTarget(state);
  if (!state.marked || ErrandInFlight(state, path)) return;
  // Another program that holds the note is given a few ticks to let go
  // before the note is written in place; one leaving it gets no more.
  const bool heldLong =
      state.heldPath == path && state.system.MonotonicMilliseconds() - state.heldSince >= kHeldWait;
  // A note past its limit is saved whole all the same, and opens again:
  // the title says how far past it is.
  Text text = written ? std::move(written->text) : state.toolkit.ControlText(kMainWindow, kEditor);
  auto job = std::make_shared<SaveJob>();
  job->path = path;
  job->bytes = written ? std::move(written->bytes) : NoteBytesFor(state, text);
  job->version = state.version;
  job->other = std::move(other);
  job->whenHeld = when == SaveTime::Leaving || heldLong ? WhenHeld::WriteInPlace : WhenHeld::Fail;
  System& system = state.system;
  StartErrand(
      state, path, [&system, job] { RunSave(system, *job); },
      [job, before = state.version, changes = state.changes, text = std::move(text)](ProgramState& shown) mutable {
        FinishSave(shown, *job, before, changes, std::move(text));
      });
}

}  // namespace

void SaveMarkedNote(ProgramState& state, SaveTime when) { StartSave(state, when, std::nullopt); }

void AutoSave(ProgramState& state) {
  if (state.warningOpen) return;  // the save goes on once the box is closed
  // A save or a look still in flight: this tick waits for it, and the next
  // one saves what was typed meanwhile. The count in the title catches up
  // all the same.
  if (ErrandInFlight(state, SaveTarget(state))) {
    if (state.marked) SetNoteTitle(state, true);
    return;
  }
  if (state.marked) {
    SaveMarkedNote(state);
  } else {
    FollowOtherWriter(state);
  }
}

}  // namespace orvel
