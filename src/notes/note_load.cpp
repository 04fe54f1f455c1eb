#include "notes/note_load.h"

#include "files/path_text.h"
#include "files/read_bytes.h"
#include "files/safe_replace.h"
#include "notes/locations.h"
#include "notes/note_hash.h"
#include "notes/note_rules.h"
#include "notes/note_save.h"
#include "notes/note_text.h"
#include "notes/other_writers.h"
#include "notes/rescue.h"
#include "settings/setting_keys.h"

namespace orvel {

namespace {

LoadResult Keep(ProgramState& state, LoadResult result) {
  // The editor still holds the note shown before; saving goes on there.
  if (!state.shownPath.empty()) state.notePath = state.shownPath;
  return result;
}

// Another note replaces the one shown only once the shown one is safe: on
// disk, or in a rescue copy where it cannot be written. Where nothing can
// be written at all, the note stays and nothing is said.
bool ReadyToLeave(ProgramState& state) {
  const LeaveResult left = SecureNoteBeforeLeaving(state);
  TellWhereTheWordsWent(state, left);
  return left.how != Leaving::Stuck;
}

}  // namespace

LoadResult LoadNote(ProgramState& state) {
  const Text path = state.notePath;
  // Saves in the note's folder that a crash or a power cut stopped are
  // finished first, from the whole copies they left, and their temporary
  // files go; this note's even where it is not there any more.
  FinishCutShortSaves(state.system, PathFolder(state.system.ResolveLinks(path)));
  FinishCutShortWrite(state.system, path);
  // Made empty when it is not there; others may read it meanwhile, not write.
  FileBytes read = ReadFileBytes(state.system, path, kLargestNote,
                                 {FileAccess::ReadWrite, kShareRead, FileDisposition::OpenAlways});
  // A note this user may read but not write is shown all the same: it is
  // read with read access alone. Its saves then fail, so changes keep the
  // mark, and leaving it puts them in a rescue copy.
  if (read.outcome == ReadOutcome::OpenFailed && state.system.Inspect(path).kind == PathKind::File) {
    read = ReadFileBytes(state.system, path, kLargestNote, {FileAccess::Read, kShareRead, FileDisposition::OpenExisting});
  }
  if (read.outcome == ReadOutcome::OpenFailed) return Keep(state, LoadResult::Failed);
  // Too large, no file at all, or a read that failed part-way: a note the
  // editor cannot hold whole.
  if (read.outcome != ReadOutcome::Read) {
    ShowSizeWarning(state);
    return Keep(state, LoadResult::Refused);
  }
  DecodedNote note = DecodeNoteFile(read.bytes, state.system.LegacyCharset());
  if (!note.whole) {
    ShowSizeWarning(state);
    return Keep(state, LoadResult::Refused);
  }
  // What the editor makes of the text decides whether it holds the file
  // whole: it is asked, not assumed.
  std::optional<Text> shown = ShowIfHeldWhole(state, read.bytes, note.text, false);
  if (!shown) {
    ShowSizeWarning(state);
    return Keep(state, LoadResult::Refused);
  }

  WriteSettingText(state.settings, kNoteSetting.key, path);
  state.shownPath = path;
  state.marked = false;
  RememberVersion(state, read.stamp, std::move(read.bytes), std::move(*shown));
  state.paintDigits = PaintsDigits(path);
  if (state.noteShown) state.noteShown();
  SetNoteTitle(state, false);
  // A screen reader calls the editor after the note in it.
  state.toolkit.SetAccessibleName(kMainWindow, kEditor, PathFileName(path));
  if (CaretStartsAtEnd(path, state.system.PathSeparator())) state.toolkit.MoveCaretToEnd(kMainWindow, kEditor);
  state.savedLength = TextLength(state);
  return LoadResult::Loaded;
}

void OpenNote(ProgramState& state) {
  const Text chosen = state.toolkit.ShowOpenDialog(
      {u"Open a file", u"Orvel files", u"*.txt;*.orv;*.ini"});
  if (chosen.empty() || !ReadyToLeave(state)) return;
  state.notePath = state.system.FullPath(chosen);
  LoadNote(state);
}

void OpenDroppedNote(ProgramState& state) {
  // Several files name no one note: nothing is loaded, nothing is said.
  const std::vector<Text> files = state.toolkit.DroppedFiles();
  if (files.size() != 1 || !ReadyToLeave(state)) return;
  state.notePath = state.system.FullPath(files.front());
  LoadNote(state);
}

void NewNote(ProgramState& state) {
  if (!ReadyToLeave(state)) return;
  state.notePath = NewNoteName(state.system, state.dataFolder);
  LoadNote(state);
}

}  // namespace orvel
