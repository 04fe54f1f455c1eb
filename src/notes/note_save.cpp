#include "notes/note_save.h"

#include <cstdlib>

#include "core/number_text.h"
#include "notes/locations.h"
#include "notes/note_file.h"
#include "notes/other_writers.h"

namespace orvel {

namespace {

constexpr std::int64_t kChangeThrottle = 200;  // milliseconds

std::int32_t MillisecondClock(System& system) { return Low32(system.MonotonicMilliseconds()); }

// The note the editor's text belongs to.
const Text& SaveTarget(const ProgramState& state) {
  return state.shownPath.empty() ? state.notePath : state.shownPath;
}

}  // namespace

Text TitleBar(TextView fileName, std::int64_t length, bool modified) {
  return Text(kAppTitle) + u" - " + Text(fileName) + (modified ? u"* [" : u" [") + DecimalText(length) +
         u" ch] ";
}

std::int32_t TextLength(ProgramState& state) {
  return static_cast<std::int32_t>(state.toolkit.ControlText(kMainWindow, kEditor).size());
}

void SetNoteTitle(ProgramState& state, bool modified) {
  state.toolkit.SetTitle(kMainWindow, TitleBar(PathFileName(state.notePath), TextLength(state), modified));
  state.titleMarked = modified;
}

void TrackChange(ProgramState& state) {
  // Every change marks the note, whatever its length and however soon it
  // follows the last one: nothing typed may go unsaved.
  state.marked = true;
  const std::int64_t now = MillisecondClock(state.system);
  if (std::llabs(now - state.lastChangeCheck) <= kChangeThrottle) {
    // Too soon to measure the whole text again. A clean title still turns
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

bool SaveMarkedNote(ProgramState& state, SaveOptions options) {
  if (!state.marked) return true;
  if (options.warnWhenTooLong && TextLength(state) > TextLimit(SaveTarget(state))) {
    ShowSizeWarning(state);  // and then the whole text is saved all the same
  }
  const Text text = state.toolkit.ControlText(kMainWindow, kEditor);
  const std::string bytes = EncodeNoteFile(text);
  FileStamp written;
  // A version someone else wrote meanwhile is kept beside the note first.
  if (!KeepOtherVersion(state, SaveTarget(state)) || !WriteNoteFile(state.system, SaveTarget(state), bytes, &written)) {
    // Nothing reached the disk: the note stays marked for the next tick, and
    // the count in the title catches up with the text.
    SetNoteTitle(state, true);
    return false;
  }
  RememberVersion(state, written, bytes);
  state.marked = false;
  SetNoteTitle(state, false);
  state.savedLength = static_cast<std::int32_t>(text.size());
  return true;
}

void AutoSave(ProgramState& state) {
  if (state.warningOpen) return;  // the save goes on once the box is closed
  if (state.marked) {
    SaveMarkedNote(state);
  } else {
    FollowOtherWriter(state);
  }
}

namespace {

// The temporary file is Orvel's own: made new, never opened when something
// of that name is there and never through a link. One left by a save that
// was cut short (a kill, a crash) is removed first; removing a link that
// someone put there removes the link, not what it points to.
std::unique_ptr<File> OpenOwnFile(System& system, const Text& temp) {
  constexpr FileMode kNew{FileAccess::ReadWrite, kShareNone, FileDisposition::CreateNew};
  if (auto file = system.OpenFile(temp, kNew)) return file;
  if (system.Inspect(temp).kind == PathKind::Folder || !system.RemoveFile(temp)) return nullptr;
  return system.OpenFile(temp, kNew);
}

// The last way left, where no file can be made beside the note or the note
// cannot be replaced: its bytes written over, never emptied first. When a
// write fails part-way (a full disk), what it covered is put back.
bool WriteInPlace(System& system, const Text& path, std::string_view bytes, FileStamp* written) {
  std::string old;
  auto file = system.OpenFile(path, {FileAccess::ReadWrite, kShareRead, FileDisposition::OpenAlways});
  if (file) {
    if (!file->Read(bytes.size(), old) || !file->Rewind()) return false;
  } else {
    // A file that may be written but not read.
    file = system.OpenFile(path, {FileAccess::Write, kShareRead, FileDisposition::OpenExisting});
    if (!file) return false;
  }
  if (file->Write(bytes) && file->TruncateHere() && file->FlushToDisk()) {
    file.reset();
    if (written) *written = system.Inspect(path);
    return true;
  }
  if (file->Rewind() && file->Write(old) && old.size() < bytes.size()) file->TruncateHere();
  file->FlushToDisk();
  return false;
}

}  // namespace

bool WriteNoteFile(System& system, const Text& notePath, std::string_view bytes, FileStamp* written) {
  // A link stays a link: its target is written, with the temporary file
  // beside the target so that the rename stays on one file system.
  const Text path = system.ResolveLinks(notePath);
  const PathKind kind = system.Inspect(path).kind;
  if (kind == PathKind::Folder || kind == PathKind::Special) return false;  // only files are notes
  const Text temp = PathFolder(path) + u"." + PathFileName(path) + u".orvel-save";
  if (auto file = OpenOwnFile(system, temp)) {
    const bool complete = file->Write(bytes) && file->FlushToDisk();
    file.reset();
    // The stamp of these bytes, taken before they become the note: a write
    // by someone else right after the rename still shows as another stamp.
    const FileStamp stamp = system.Inspect(temp);
    if (!complete) {
      system.RemoveFile(temp);  // a full disk, say: the note stays as it was
      return false;
    }
    if (system.ReplaceAtomically(temp, path)) {
      if (written) *written = stamp;
      return true;
    }
    system.RemoveFile(temp);
    // Replacing failed though a file could be made: another program holds
    // the note without sharing its deletion. Nothing else is worth a try
    // where there is no note to hold.
    if (kind == PathKind::Missing) return false;
  }
  return WriteInPlace(system, path, bytes, written);
}

}  // namespace orvel
