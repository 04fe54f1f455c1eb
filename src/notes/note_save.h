// Change tracking and saving: the title with its marker, the throttled
// change handler, the timed save and the safe write of a note file.
#pragma once

#include <optional>

#include "core/program_state.h"

namespace orvel {

// A note past its limit: the size of its file at the last load or save,
// and the limit.
struct PastLimit {
  std::int64_t bytes = 0;
  std::int64_t limit = 0;
};

// "Orvel - name [n ch] ", or "Orvel - name* [n ch] " with the marker; a
// note past its limit says so inside the brackets, in bytes as well:
// "Orvel - name* [n ch, b bytes, over 16384] ".
Text TitleBar(TextView fileName, std::int64_t length, bool modified, std::optional<PastLimit> past = {});

// The number of UTF-16 code units of the editor's text, a line break as two,
// from the editor's own counts: as cheap in a long note as in a short one.
std::int32_t TextLength(ProgramState& state);

// Builds the title from the note's file name and the editor's length now,
// with how far the note is past its limit, where it is.
void SetNoteTitle(ProgramState& state, bool modified);

// The editor's change event: the note is marked at once; the title's count
// is taken afresh at most once per 200 ms.
void TrackChange(ProgramState& state);

// A SaveTimer tick: writes a marked note, or shows a version of a clean
// one that someone else wrote; both aside. While disk work for the note is
// still in flight, the tick waits for the next one.
void AutoSave(ProgramState& state);

// The note the editor's text belongs to: the one shown, or before the
// first load the one named.
const Text& SaveTarget(const ProgramState& state);

// The bytes a save of this text writes: the note's own bytes wherever the
// text is unchanged, the rest written afresh.
std::string NoteBytesFor(const ProgramState& state, const Text& text);

// When a save is made: at a tick, a later tick follows; leaving the note,
// none does.
enum class SaveTime { Tick, Leaving };

// Starts the save of a marked note aside, as the tick would, unless disk
// work for it is in flight. The mark clears once the save is done, if
// nothing was typed meanwhile; a save that fails keeps it. A note that
// another program holds is written in place only when leaving it, or once
// saves have found it held for kHeldWait.
void SaveMarkedNote(ProgramState& state, SaveTime when = SaveTime::Tick);

// The size warning, shown while ticks hold back.
void ShowSizeWarning(ProgramState& state);

}  // namespace orvel
