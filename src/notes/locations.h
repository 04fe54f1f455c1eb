// Where notes live and what new ones are called: the data folder, note
// names, and the path helpers the rest shares.
#pragma once

#include <cstdint>

#include "core/file_write.h"
#include "platform/system.h"

namespace orvel {

// -1 nothing there, -2 a folder, else the size in bytes.
std::int64_t QueryPathSize(System& system, const Text& path);

Text ProgramPath(System& system);
// The folder with a separator at its end; empty stays empty.
Text AsFolderPath(System& system, Text folder);
// The documents folder with a trailing separator, or empty.
Text DocumentsFolderPath(System& system);
// Makes the folder (given with or without a trailing separator) unless it
// is there; its parent must be. Failures are silent.
void CreateMissingFolder(System& system, const Text& path);

// The base folder (the documents folder when the program's path holds
// "_np", else the program's folder), then "Orvel_data" and a separator.
// Creates that one folder when it is not there; failures are silent.
Text ResolveDataFolder(System& system);

// The longest name of one file or folder that file systems take: 255 bytes
// of UTF-8 natively, 255 UTF-16 units on Windows, which a name of 255
// bytes never passes.
inline constexpr std::size_t kLongestName = 255;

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
