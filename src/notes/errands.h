// Disk work for the note shown, done aside: the window's thread hands a
// save or a look for another writer to a thread of its own, goes on taking
// keys, and hears of the result on a timer. What the work found is taken
// in on the window's thread, where every decision stays.
#pragma once

#include "core/program_state.h"

namespace orvel {

// Starts `work` aside for the note at `path`. Once it is done, `finish`
// runs on the window's thread, if that note is still the one shown; at once
// where the disk answered before this returns.
void StartErrand(ProgramState& state, Text path, std::function<void()> work,
                 std::function<void(ProgramState&)> finish);

// Whether disk work for that note is still in flight (a note left while
// its disk hung included): nothing else may read or write it meanwhile.
bool ErrandInFlight(const ProgramState& state, const Text& path);

// The errand timer: finishes what is done, and stops the timer when
// nothing is in flight any more.
void FinishDoneErrands(ProgramState& state);

// Waits, until the deadline on the system's clock at most, for the disk
// work for that note and what it starts in turn. True when none is left;
// otherwise the work waited for is marked as hung.
bool SettleErrands(ProgramState& state, const Text& path, std::int64_t deadline);

}  // namespace orvel
