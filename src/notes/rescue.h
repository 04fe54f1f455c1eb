// Leaving a note never drops its words. When a marked note cannot be
// written at the moment Orvel leaves it (its folder gone, the note
// write-protected, its disk full), the editor's text goes to a rescue copy
// first: a new file named after the note, in the data folder, else the
// documents folder, else Orvel's folder in the user's private data folder,
// else the system's temporary folder. Every copy is recorded, and a later
// start shows it, the newest first.
#pragma once

#include "core/program_state.h"
#include "notes/note_save.h"

namespace orvel {

// "name (not saved 2026-12-12 17-14-03).ext" in the folder, the note's
// extension kept; from the second attempt on " (2)", " (3)", ...
Text RescueCopyName(TextView folder, TextView notePath, const LocalDateTime& time, int attempt);

struct RescueCopy {
  Text path;             // empty when no place took the copy
  bool lasting = false;  // false in the temporary folder, which a restart may empty
};

// Writes the editor's text into a new file, never over anything, in the
// first of the places that takes it whole (the data folder is made again
// when it went away), and records it for the next start. Nothing is left
// of a copy that failed. A place that has not answered within kPlaceWait
// (a disk that hangs) is passed over for the next, yet may still be the
// first to hold the words; a later copy is then removed, so there is one.
RescueCopy WriteRescueCopy(ProgramState& state);

// The newest recorded rescue copy that is still there, taken off the
// record (the others stay for later starts); empty when there is none.
Text TakeRecordedRescueCopy(ProgramState& state);

enum class Leaving {
  Safe,     // the note was clean, or the save worked
  Rescued,  // the note could not be written; its text is in the rescue copy
  Stuck,    // nothing could be written anywhere: the note must stay
};

struct LeaveResult {
  Leaving how = Leaving::Safe;
  RescueCopy rescue;  // where the text went, when rescued
};

// Before Orvel leaves the note shown (another note, the close, the end of
// the session): a marked note is written as the tick would write it, once
// the write in flight is done, and where that fails, or the disk has not
// answered within kLeaveWait, its text goes to a rescue copy. The note
// stays marked after a rescue, so that staying on it (a load that fails)
// goes on saving.
LeaveResult SecureNoteBeforeLeaving(ProgramState& state);

// Where the user leaves a note and can be told: that its words went to a
// copy that may not last, and where. Silent for a lasting copy, which the
// next start shows.
void TellWhereTheWordsWent(ProgramState& state, const LeaveResult& left);

// The close that cannot go on: no place took the words.
void ShowNoPlaceForTheWords(ProgramState& state);

}  // namespace orvel
