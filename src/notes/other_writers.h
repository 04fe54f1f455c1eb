// Orvel is not the only writer of a note: a second Orvel, a sync client or
// another editor may write it while it is shown. A version written by
// someone else is followed while the editor holds no unsaved change, and
// merged into the user's text, or kept beside the note (never overwritten),
// when it does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/program_state.h"
#include "notes/line_merge.h"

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

// Another writer's version of the note (`theirs`, its bytes on disk) and
// the user's (`ours`, the bytes a save would write), both made from the
// version Orvel remembers: merged line by line. Clean where the two
// changed different lines; otherwise the bytes are ours with those changes
// of theirs that touch none of ours. A version the editor could not show
// (not UTF-8, a zero byte) is no merge.
LineMerge MergeOtherVersion(const ProgramState& state, std::string_view ours, std::string_view theirs);

// Before a save of `path`, whose text is `text` and whose bytes `bytes`:
// when someone else wrote the note since Orvel last loaded or wrote it,
// that version is merged into the user's where the two changed different
// lines; the editor shows the merge (one step of its undo, the caret on its
// line), and `text` and `bytes` become it. Otherwise that version is copied
// beside the note under a name that says so and is new, and the editor
// takes those of its changes that touch none of the user's. False when it
// was written elsewhere and could not be kept; the save must then wait.
bool KeepOtherVersion(ProgramState& state, const Text& path, Text& text, std::string& bytes);

// "name (changed elsewhere 2026-12-11 15-50-07).ext" beside the note, the
// extension kept; from the second try on " (2)", " (3)", ... after the
// bracket.
Text KeptCopyName(TextView path, const LocalDateTime& time, int attempt);

}  // namespace orvel
