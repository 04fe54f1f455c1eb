// A save as the tests make it: the marked note is written, and the test
// waits for the write, which runs aside, as leaving a note does.
#pragma once

#include "notes/errands.h"
#include "notes/note_save.h"

namespace orvel {

// True when the note is clean afterwards.
inline bool SaveAndWait(ProgramState& state) {
  SaveMarkedNote(state);
  SettleErrands(state, SaveTarget(state), state.system.MonotonicMilliseconds() + 30000);
  return !state.marked;
}

}  // namespace orvel
