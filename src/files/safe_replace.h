// The one safe way to write a file that Orvel keeps: a note or the
// settings.
#pragma once

#include <string_view>

#include "platform/system.h"

namespace orvel {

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

}  // namespace orvel
