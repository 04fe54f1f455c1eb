// Where notes live and what new ones are called: the data folder, new
// note names, and the names of dated copies beside a note.
#pragma once

#include "platform/system.h"

namespace orvel {

// The base folder (the documents folder when the program's path holds
// "_np", else the program's folder), then "Orvel_data" and a separator.
// Creates that one folder when it is not there; failures are silent.
Text ResolveDataFolder(System& system);

// A copy's name in `folder`, made from a note's file name: "name (WORDS
// 2026-12-11 15-50-07).ext", the extension kept (a leading dot starts a
// hidden name, not an extension); from the second attempt on " (2)",
// " (3)", ... after the bracket. The name is shortened to kLongestName
// bytes, the end of the stem cut first, the stamp always kept.
Text DatedCopyName(TextView folder, TextView fileName, TextView words, const LocalDateTime& time, int attempt);

// The data folder, "note_", the present moment as %yyyy%mm%dd_%hh%ii%ss,
// and ".orv".
Text NewNoteName(System& system, const Text& dataFolder);

}  // namespace orvel
