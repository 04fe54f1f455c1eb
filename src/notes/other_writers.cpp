#include "notes/other_writers.h"

#include "files/new_file.h"
#include "files/path_text.h"
#include "files/read_bytes.h"
#include "notes/errands.h"
#include "notes/locations.h"
#include "notes/note_encoder.h"
#include "notes/note_hash.h"
#include "notes/note_rules.h"
#include "notes/note_save.h"
#include "notes/note_text.h"

namespace orvel {

namespace {

// Reading while the other writer may be at it: nothing is denied to it.
constexpr FileMode kReadAlongside{FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting};

// Another writer's version is read whole to be kept beside the note.
constexpr std::size_t kLargestOtherVersion = std::size_t{1} << 30;

bool SameAsRemembered(const NoteVersion& version, std::string_view bytes) {
  return static_cast<std::int64_t>(bytes.size()) == version.stamp.size && NoteHash(bytes) == version.hash;
}

}  // namespace

void RememberVersion(ProgramState& state, const FileStamp& stamp, std::string bytes, Text shown) {
  state.version = {true, stamp, NoteHash(bytes), {}};
  state.image = {std::move(bytes), std::move(shown)};
}

std::optional<Text> ShowIfHeldWhole(ProgramState& state, std::string_view bytes, const Text& text, bool keepPlace) {
  Toolkit& toolkit = state.toolkit;
  const Text before = toolkit.ControlText(kMainWindow, kEditor);
  // Neither raises a change event.
  if (keepPlace) {
    toolkit.ReloadText(kMainWindow, kEditor, text);
  } else {
    toolkit.SetControlText(kMainWindow, kEditor, text);
  }
  Text shown = toolkit.ControlText(kMainWindow, kEditor);
  if (ShownMatchesFile(bytes, shown, state.system.LegacyCharset())) return shown;
  toolkit.ReloadText(kMainWindow, kEditor, before);
  return std::nullopt;
}

Text KeptCopyName(TextView path, const LocalDateTime& time, int attempt) {
  return DatedCopyName(PathFolder(path), PathFileName(path), u"changed elsewhere", time, attempt);
}

namespace {

enum class LookOutcome {
  Nothing,  // removed, passed over before, or not readable now: next time
  Touched,  // the version remembered, with a new stamp
  Found,    // another version, or one the editor cannot hold: `read` says
};

struct Look {
  LookOutcome outcome = LookOutcome::Nothing;
  FileBytes read;
};

// Aside: what the note on disk is now, measured against the version
// remembered.
Look LookAtNote(System& system, const Text& path, const NoteVersion& version) {
  const FileStamp now = system.Inspect(path);
  // Removed: the editor keeps the text, and the next save writes it again.
  if (now.kind != PathKind::File || now == version.passedOver) return {};
  // Read even where the stamp is the one remembered: another version of
  // the same size may come with the same time (a sync client, a tool that
  // keeps times, a disk that counts time in seconds); its bytes tell.
  FileBytes read = ReadFileBytes(system, path, kLargestNote, kReadAlongside);
  if (read.outcome == ReadOutcome::OpenFailed || read.outcome == ReadOutcome::Unreadable) return {};
  if (read.outcome == ReadOutcome::Read && SameAsRemembered(version, read.bytes)) {
    return {LookOutcome::Touched, std::move(read)};
  }
  return {LookOutcome::Found, std::move(read)};
}

// On the window's thread, with what the look found.
void ShowOtherVersion(ProgramState& state, Look& look, const NoteVersion& before) {
  // Typed into meanwhile (the next save keeps that version beside the
  // note), or a box is open: nothing is shown now.
  if (state.version != before || state.marked || state.warningOpen) return;
  if (look.outcome == LookOutcome::Nothing) return;
  FileBytes& read = look.read;
  if (look.outcome == LookOutcome::Touched) {
    state.version.stamp = read.stamp;  // touched, not changed
    return;
  }
  DecodedNote note;
  if (read.outcome == ReadOutcome::Read) note = DecodeNoteFile(read.bytes, state.system.LegacyCharset());
  if (read.outcome != ReadOutcome::Read || !note.whole) {
    state.version.passedOver = read.stamp;
    return;
  }
  std::optional<Text> shown = ShowIfHeldWhole(state, read.bytes, note.text, true);
  if (!shown) {
    state.version.passedOver = read.stamp;  // one the editor cannot hold whole
    return;
  }
  RememberVersion(state, read.stamp, std::move(read.bytes), std::move(*shown));
  SetNoteTitle(state, false);
  state.savedLength = TextLength(state);
}

}  // namespace

void FollowOtherWriter(ProgramState& state) {
  if (state.marked || state.warningOpen || !state.version.known || state.shownPath.empty()) return;
  const Text path = state.shownPath;
  if (ErrandInFlight(state, path)) return;
  System& system = state.system;
  auto look = std::make_shared<Look>();
  const NoteVersion before = state.version;
  StartErrand(
      state, path, [&system, look, path, before] { *look = LookAtNote(system, path, before); },
      [look, before](ProgramState& shown) { ShowOtherVersion(shown, *look, before); });
}

VersionCheck CheckNoteVersion(System& system, const Text& path, NoteVersion& version, OtherVersion& other) {
  if (!version.known) return VersionCheck::Same;
  const FileStamp now = system.Inspect(path);
  // Removed: written anew. A folder or a device: the save refuses it.
  if (now.kind != PathKind::File) return VersionCheck::Same;
  // The bytes are compared even where the stamp is the one remembered: a
  // version of the same size and time is another version all the same.
  auto file = system.OpenFile(path, kReadAlongside);
  if (!file) return VersionCheck::Failed;
  // Only as much as the remembered version had, and one byte more, tells
  // a file that was merely touched.
  std::string head;
  if (!file->Read(static_cast<std::size_t>(version.stamp.size) + 1, head)) return VersionCheck::Failed;
  if (SameAsRemembered(version, head)) {
    version.stamp = now;
    return VersionCheck::Same;
  }
  // The rest of it: bounded by what a copy beside the note may take.
  if (!file->Read(kLargestOtherVersion + 1, head) || head.size() > kLargestOtherVersion) return VersionCheck::Failed;
  other = {now, std::move(head)};
  return VersionCheck::Other;
}

bool KeepVersionBeside(System& system, const Text& path, const OtherVersion& other, NoteVersion& version) {
  const LocalDateTime time = system.LocalTime();
  const Text kept = MakeNewFile(
      system, [&](int attempt) { return KeptCopyName(path, time, attempt); },
      [&other](File& to) { return to.Write(other.bytes) && to.FlushToDisk(); }, NewFileAccess::OwnerOnly);
  if (kept.empty()) return false;
  system.LimitAccessLike(kept, path);  // no more readable than the note
  // That version is safe now; it is what the save replaces.
  version.stamp = other.stamp;
  version.hash = NoteHash(other.bytes);
  return true;
}

}  // namespace orvel
