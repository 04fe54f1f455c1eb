// Leaving a note never drops its words. When a marked note cannot be
// written at the moment Orvel leaves it (its folder gone, the note
// write-protected, its disk full), the editor's text goes to a rescue copy
// first: a new file named after the note, in the data folder, else the
// documents folder, else the system's temporary folder.
#pragma once

#include "core/program_state.h"
#include "notes/note_save.h"

namespace orvel {

// "name (not saved 2026-12-12 17-14-03).ext" in the folder, the note's
// extension kept; from the second attempt on " (2)", " (3)", ...
Text RescueCopyName(TextView folder, TextView notePath, const LocalDateTime& time, int attempt);

// Writes the editor's text into a new file, never over anything: in the
// data folder (made again when it went away), else the documents folder,
// else the temporary folder. The copy's path, or empty text when no place
// could take it whole; nothing is left of a copy that failed.
Text WriteRescueCopy(ProgramState& state);

enum class Leaving {
  Safe,     // the note was clean, or the save worked
  Rescued,  // the note could not be written; its text is in the rescue copy
  Stuck,    // nothing could be written anywhere: the note must stay
};

struct LeaveResult {
  Leaving how = Leaving::Safe;
  Text rescueCopy;  // where the text went, when rescued
};

// Before Orvel leaves the note shown (another note, the close, the end of
// the session): a marked note is written as the tick would write it, and
// where that fails its text goes to a rescue copy. The note stays marked
// after a rescue, so that staying on it (a load that fails) goes on saving.
LeaveResult SecureNoteBeforeLeaving(ProgramState& state);

}  // namespace orvel
