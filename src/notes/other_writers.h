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

// While the editor holds no unsaved change: looks aside for a version of
// the note written by someone else, and once it is read shows it, the
// selection and the scroll position kept as far as the new text allows,
// unless the user typed meanwhile. A version the editor cannot hold whole
// is passed over: the editor keeps its text, and the file is left alone.
void FollowOtherWriter(ProgramState& state);

// The note on disk as another writer left it: its stamp and its bytes.
struct OtherVersion {
  FileStamp stamp;
  std::string bytes;
};

enum class VersionCheck {
  Same,   // the version remembered (or merely touched, or none there): the save may go on
  Other,  // written by someone else since; `other` holds it
  Failed, // could not be read: the save must wait
};

// Before a save of `path`, aside: whether someone else wrote the note since
// Orvel last loaded or wrote it, by its identity, time and bytes. A file
// only touched moves `version` on to its new stamp. Another version is
// read whole into `other`, for the window's thread to decide on; nothing
// is written.
VersionCheck CheckNoteVersion(System& system, const Text& path, NoteVersion& version, OtherVersion& other);

// Aside: copies another writer's version beside the note under a name that
// says so and is new, no more readable than the note; `version` is then
// that version, the one a save may replace. False when no copy could be
// made: the save must wait.
bool KeepVersionBeside(System& system, const Text& path, const OtherVersion& other, NoteVersion& version);

// Another writer's version of the note (`theirs`, its bytes on disk) and
// the user's (`ours`, the bytes a save would write), both made from the
// version Orvel remembers: merged line by line. Clean where the two
// changed different lines; otherwise the bytes are ours with those changes
// of theirs that touch none of ours. Only UTF-8 notes are merged: a note
// in another encoding, or a version the editor could not show, is no
// merge.
LineMerge MergeOtherVersion(const ProgramState& state, std::string_view ours, std::string_view theirs);

// Shows a merge whose bytes are `merged` in the editor, which holds the
// user's text `before`: only the stretch that differs is replaced, as one
// step of the editor's undo, and the selection stays on its lines. What the
// editor shows then, or nothing (and the user's text back) where it cannot
// hold the merge whole.
std::optional<Text> ShowMerge(ProgramState& state, const Text& before, std::string_view merged);

// "name (changed elsewhere 2026-12-11 15-50-07).ext" beside the note, the
// extension kept; from the second try on " (2)", " (3)", ... after the
// bracket.
Text KeptCopyName(TextView path, const LocalDateTime& time, int attempt);

}  // namespace orvel
