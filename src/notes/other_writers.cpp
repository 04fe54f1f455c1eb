#include "notes/other_writers.h"

#include "files/new_file.h"
#include "files/path_text.h"
#include "files/read_bytes.h"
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

bool SameAsRemembered(const NoteVersion& version, std::string_view bytes) {
  return static_cast<std::int64_t>(bytes.size()) == version.stamp.size && NoteHash(bytes) == version.hash;
}

// Copies the open file from its start into `to`, and gives the hash of
// every byte copied.
bool CopyInto(File& from, File& to, std::uint64_t& hash) {
  bool copied = from.Rewind();
  hash = kFreshHash;
  while (copied) {
    std::string chunk;
    if (!from.Read(std::size_t{1} << 20, chunk)) copied = false;
    if (chunk.empty()) break;
    hash = NoteHash(chunk, hash);
    copied = copied && to.Write(chunk);
  }
  return copied && to.FlushToDisk();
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

void FollowOtherWriter(ProgramState& state) {
  if (state.marked || state.warningOpen || !state.version.known || state.shownPath.empty()) return;
  const Text& path = state.shownPath;
  const FileStamp now = state.system.Inspect(path);
  // Removed: the editor keeps the text, and the next save writes it again.
  if (now.kind != PathKind::File || now == state.version.passedOver) return;
  // Read even where the stamp is the one remembered: another version of
  // the same size may come with the same time (a sync client, a tool that
  // keeps times, a disk that counts time in seconds); its bytes tell.
  FileBytes read = ReadFileBytes(state.system, path, kLargestNote, kReadAlongside);
  if (read.outcome == ReadOutcome::OpenFailed || read.outcome == ReadOutcome::Unreadable) return;  // next time
  if (read.outcome == ReadOutcome::Read && SameAsRemembered(state.version, read.bytes)) {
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

bool KeepOtherVersion(ProgramState& state, const Text& path) {
  NoteVersion& version = state.version;
  if (!version.known) return true;
  const FileStamp now = state.system.Inspect(path);
  // Removed: written anew. A folder or a device: the save refuses it.
  if (now.kind != PathKind::File) return true;
  // The bytes are compared even where the stamp is the one remembered: a
  // version of the same size and time is another version all the same.
  auto file = state.system.OpenFile(path, kReadAlongside);
  if (!file) return false;
  // Only as much as the remembered version had, and one byte more, tells
  // a file that was merely touched.
  std::string head;
  if (!file->Read(static_cast<std::size_t>(version.stamp.size) + 1, head)) return false;
  if (SameAsRemembered(version, head)) {
    version.stamp = now;
    return true;
  }
  const LocalDateTime time = state.system.LocalTime();
  std::uint64_t hash = kFreshHash;
  const Text kept = MakeNewFile(
      state.system, [&](int attempt) { return KeptCopyName(path, time, attempt); },
      [&](File& to) { return CopyInto(*file, to, hash); }, NewFileAccess::OwnerOnly);
  if (kept.empty()) return false;
  state.system.LimitAccessLike(kept, path);  // no more readable than the note
  // That version is safe now; it is what the save replaces.
  version.stamp = now;
  version.hash = hash;
  return true;
}

}  // namespace orvel
