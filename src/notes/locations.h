// Where notes live and what new ones are called: the data folder, new
// note names, and the names of dated copies beside a note.
#pragma once

#include "platform/system.h"

namespace orvel {

// The file beside the program that the installer puts there (and its
// uninstaller removes) to say that the copy is installed.
inline constexpr char16_t kInstalledMarker[] = u"Orvel.installed";

// Whether the program at `program` is an installed copy: the installer's
// marker is beside it, or it lies under one of the system's program
// folders (where the package manager puts it). Only a copy that is not
// installed keeps its notes beside itself.
bool IsInstalledCopy(System& system, const Text& program);

struct DataFolders {
  // Where notes and the settings go, with a separator at the end.
  Text folder;
  // A data folder passed over (empty when none was): one this user may
  // not write in, or the one an installed copy's earlier release made
  // beside itself when it ran with rights. Its settings and notes can
  // still be read.
  Text passedOver;
};

// "Orvel_data" in the first of these that this user may write in, made
// where it is missing: the program's folder for a portable copy (its path
// holds no "_np" and it is not installed), the documents folder, the
// user's data folder. Where none can be written, the first of them all
// the same. Failures are silent.
DataFolders ResolveDataFolder(System& system);

// A copy's name in `folder`, made from a note's file name: "name (WORDS
// 2026-12-11 15-50-07).ext", the extension kept (a leading dot starts a
// hidden name, not an extension); from the second attempt on " (2)",
// " (3)", ... after the bracket. The name is shortened to kLongestName
// bytes, the end of the stem cut first, the stamp always kept.
Text DatedCopyName(TextView folder, TextView fileName, TextView words, const LocalDateTime& time, int attempt);

enum class FolderMaking { IfMissing, Never };

// Orvel's folder in the user's private data folder (rescue records, the
// whole copy of a note whose folder takes no new file), made where it is
// missing when something is to be written there (a new user's
// ~/.local/state may not be there yet), with a separator at the end;
// empty where the platform names none.
Text OrvelPrivateFolder(System& system, FolderMaking making);

// The data folder, "note_", the present moment as %yyyy%mm%dd_%hh%ii%ss,
// and ".orv".
Text NewNoteName(System& system, const Text& dataFolder);

}  // namespace orvel
