#include "notes/rescue.h"

#include "notes/locations.h"
#include "notes/note_file.h"

namespace orvel {

namespace {

// The places, in order. The data folder is made again when it went away
// (a user removed it while Orvel ran); the others are only used.
std::vector<Text> RescueFolders(ProgramState& state) {
  System& system = state.system;
  std::vector<Text> folders;
  if (!state.dataFolder.empty()) {
    CreateMissingFolder(system, state.dataFolder);
    folders.push_back(AsFolderPath(system, state.dataFolder));
  }
  const Text documents = DocumentsFolderPath(system);
  if (!documents.empty()) folders.push_back(documents);
  const Text temporary = AsFolderPath(system, system.TemporaryFolder().value_or(Text()));
  if (!temporary.empty()) folders.push_back(temporary);
  return folders;
}

}  // namespace

Text RescueCopyName(TextView folder, TextView notePath, const LocalDateTime& time, int attempt) {
  return DatedCopyName(folder, PathFileName(notePath), u"not saved", time, attempt);
}

Text WriteRescueCopy(ProgramState& state) {
  System& system = state.system;
  // The note's own line breaks and mark, as a save would have written it.
  const std::string bytes = NoteBytesFor(state, state.toolkit.ControlText(kMainWindow, kEditor));
  const LocalDateTime time = system.LocalTime();
  for (const Text& folder : RescueFolders(state)) {
    if (system.Inspect(folder).kind != PathKind::Folder) continue;
    const Text& note = SaveTarget(state);
    Text copy = MakeNewFile(
        system, [&](int attempt) { return RescueCopyName(folder, note, time, attempt); },
        [&bytes](File& file) { return file.Write(bytes) && file.FlushToDisk(); }, NewFileAccess::OwnerOnly);
    if (copy.empty()) continue;  // this folder takes nothing: the next one
    // Beside the note, the copy is as private as the note; anywhere else
    // it stays private to the user.
    if (PathFolder(copy) == PathFolder(note)) system.LimitAccessLike(copy, note);
    return copy;
  }
  return {};
}

LeaveResult SecureNoteBeforeLeaving(ProgramState& state) {
  if (SaveMarkedNote(state)) return {Leaving::Safe, {}};
  Text copy = WriteRescueCopy(state);
  if (copy.empty()) return {Leaving::Stuck, {}};
  return {Leaving::Rescued, std::move(copy)};
}

}  // namespace orvel
