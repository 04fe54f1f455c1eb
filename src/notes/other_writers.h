// Orvel is not the only writer of a note: a second Orvel, a sync client or
// another editor may write it while it is shown. A version written by
// someone else is followed while the editor holds no unsaved change, and
// kept beside the note, never overwritten, when it does.
#pragma once

#include <optional>
#include <string_view>

#include "core/program_state.h"

namespace orvel {

// The editor's text, `shown` as read back from it, now matches this version
// of the shown note on disk.
void RememberVersion(ProgramState& state, const FileStamp& stamp, std::string bytes, Text shown);

// Shows the file's text in the editor (keeping the selection and scroll
// position where `keepPlace`) and reads back what the editor made of it.
// Where that no longer matches the file's bytes, the editor cannot hold
// the file whole: its text before is put back and nothing is given.
std::optional<Text> ShowIfHeldWhole(ProgramState& state, std::string_view bytes, const Text& text, bool keepPlace);

// While the editor holds no unsaved change: shows a version of the note
// written by someone else, the selection and the scroll position kept as
// far as the new text allows. A version the editor cannot hold whole is
// passed over: the editor keeps its text, and the file is left alone.
void FollowOtherWriter(ProgramState& state);

// Before a save of `path`: when someone else wrote the note since Orvel
// last loaded or wrote it, that version is copied beside the note under a
// name that says so and is new. False when it was written elsewhere and
// could not be kept; the save must then wait.
bool KeepOtherVersion(ProgramState& state, const Text& path);

// "name (changed elsewhere 2026-12-11 15-50-07).ext" beside the note, the
// extension kept; from the second try on " (2)", " (3)", ... after the
// bracket.
Text KeptCopyName(TextView path, const LocalDateTime& time, int attempt);

}  // namespace orvel
