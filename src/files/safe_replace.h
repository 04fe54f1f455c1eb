// The one safe way to write a file that Orvel keeps: a note or the
// settings.
#pragma once

#include <string_view>

#include "platform/system.h"

namespace orvel {

// Writes the bytes to the file safely: into a temporary file in the same
// folder, flushed, then named as the file's whole copy (WholeCopyPath),
// then put in the file's place in one step. A file with other names (hard
// links) keeps them, and one that another program holds without sharing
// its deletion is written all the same: in place, from the whole copy,
// which goes once the write is flushed. A power cut at any point leaves
// the old file or the whole copy beside it, which FinishCutShortWrite
// finishes. No temporary file is left behind. A link is followed to the
// file it names; a folder, a pipe or a device is never written. `written`
// gets the stamp of the file written.
bool ReplaceFileSafely(System& system, const Text& path, std::string_view bytes, FileStamp* written = nullptr);

// Where the whole new text of a file with other names waits while the
// file is written in place: ".name.orvel-whole" beside it.
Text WholeCopyPath(const Text& path);

// A save that a crash or a power cut stopped left the file's whole copy
// beside it: the copy takes the file's place (a file with other names is
// written in place from it, then the copy removed).
void FinishCutShortWrite(System& system, const Text& path);

// Every save of a file in the folder that a crash or a power cut stopped
// is finished from its whole copy, and temporary files that no save holds
// any more are removed: only names of Orvel's own (".name.orvel-save",
// ".name.orvel-whole"), never another file.
void FinishCutShortSaves(System& system, const Text& folder);

}  // namespace orvel
