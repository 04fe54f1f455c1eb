// The one safe way to write a file that Orvel keeps: a note or the
// settings.
#pragma once

#include <functional>
#include <string_view>

#include "platform/system.h"

namespace orvel {

// How often, and how far apart, a replacement that another program holds
// up (a virus scanner or a sync client looking at the file for a moment,
// without sharing its deletion) is tried within one write: three tries
// over a tenth of a second, on the thread the write runs on.
inline constexpr int kReplaceTries = 3;
inline constexpr std::int64_t kReplacePause = 50;  // milliseconds

// What a write does once every try of the replacement was held up.
enum class WhenHeld {
  WriteInPlace,  // writes the file in place from its whole copy
  Fail,          // leaves the file as it was, for a later write to try again
};

enum class ReplaceResult {
  Replaced,
  Failed,
  Held,  // another program held the file through every try (WhenHeld::Fail)
};

// How a write goes where the replacement cannot be made at once.
struct ReplaceWay {
  WhenHeld whenHeld = WhenHeld::WriteInPlace;
  // Gives a folder of Orvel's own (made where it is missing, with a
  // separator at the end) where the whole new text waits while the file
  // is written in place, when the file's folder takes no new file. None,
  // or an empty folder: such a file is not written.
  std::function<Text()> copyFolder;
};

// Writes the bytes to the file safely: into a temporary file in the same
// folder, flushed, then named as the file's whole copy (WholeCopyPath),
// then put in the file's place in one step. A file with other names (hard
// links) keeps them: it is written in place, from the whole copy, which
// goes once the write is flushed. One that another program holds without
// sharing its deletion is tried kReplaceTries times, then handled as
// `way.whenHeld` says. Where the folder takes no new file, the whole copy
// goes to `way.copyFolder` (AwayCopyPath), and the file is written in
// place from there. A power cut at any point leaves the old file or a
// whole copy that the next start finishes (FinishCutShortWrite,
// FinishCutShortSaves). No temporary file is left behind. A link is
// followed to the file it names; a folder, a pipe or a device is never
// written. `written` gets the stamp of the file written.
ReplaceResult SafeReplace(System& system, const Text& path, std::string_view bytes, const ReplaceWay& way,
                          FileStamp* written = nullptr);

// SafeReplace for a file with no later write to wait for (the settings
// at the end, Orvel's own records): written in place when held.
bool ReplaceFileSafely(System& system, const Text& path, std::string_view bytes, FileStamp* written = nullptr);

// Where the whole new text of a file whose folder takes no new file
// waits, in Orvel's own folder: ".<mark of the path>.orvel-away", which
// holds the file's full path and its number (inode or file index, in
// decimal), each ended by a zero byte, then the bytes.
Text AwayCopyPath(const Text& folder, const Text& path);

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
// ".name.orvel-whole"), never another file. Whole copies of files in other
// folders (".mark.orvel-away", in Orvel's own folder) are written into
// their files and removed; one whose file is not there stays, and so,
// unused, does one whose file has been replaced since (a newer save).
void FinishCutShortSaves(System& system, const Text& folder);

}  // namespace orvel
