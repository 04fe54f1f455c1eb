// Paths and the one safe way to write a file that Orvel keeps: a note or
// the settings.
#pragma once

#include <functional>
#include <string_view>

#include "platform/system.h"

namespace orvel {

// Everything up to and including the last slash or backslash; empty when
// there is none.
Text PathFolder(TextView path);
// Everything after the last slash or backslash; the whole path when there
// is none; empty when the path ends with one.
Text PathFileName(TextView path);

// Writes the bytes to the file safely: into a temporary file in the same
// folder, flushed, then put in the file's place in one step. A file with
// other names (hard links) keeps them: the whole new text is first flushed
// beside it (WholeCopyPath), then written in place. Where that
// cannot replace the file (another program holds it without sharing
// deletion), writes in place. No temporary file is left behind. A link is
// followed to the file it names; a folder, a pipe or a device is never
// written. `written` gets the stamp of the file written.
bool ReplaceFileSafely(System& system, const Text& path, std::string_view bytes, FileStamp* written = nullptr);

// Where the whole new text of a file with other names waits while the
// file is written in place: ".name.orvel-whole" beside it.
Text WholeCopyPath(const Text& path);

// A write in place that a crash cut short left its whole copy beside the
// file: the write is finished from it, and the copy removed.
void FinishCutShortWrite(System& system, const Text& path);

// How many names a new file tries: "name", then "name (2)" and so on.
inline constexpr int kMostNameAttempts = 100;

// Who may read a file Orvel makes.
enum class NewFileAccess {
  Default,    // as any new file (a new note)
  OwnerOnly,  // its owner only (a copy of a note, until it is given the note's rights)
};

// Makes a new file under the first of nameFor(1), nameFor(2), ... that
// nothing stands at, never over anything and never through a link, and
// has `fill` write it. Nothing is left of a file that `fill` could not
// write. The path made, or empty when no file could be made or filled.
Text MakeNewFile(System& system, const std::function<Text(int)>& nameFor, const std::function<bool(File&)>& fill,
                 NewFileAccess access);

}  // namespace orvel
