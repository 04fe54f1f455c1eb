// Where notes live and what new ones are called: the data folder, note
// names, date values and patterns, and the path helpers the rest shares.
#pragma once

#include <cstdint>

#include "core/file_write.h"
#include "platform/system.h"

namespace orvel {

inline constexpr char16_t kAppTitle[] = u"Orvel";

// Seconds since 1970-01-01 00:00:00 counted on the local clock: the local
// date and time encoded as if they were UTC. -1 outside 1970-01-01 00:00:00
// to 2038-01-19 03:14:07.
using DateValue = std::int32_t;
inline constexpr DateValue kNoDate = -1;

DateValue EncodeDateValue(const LocalDateTime& time);
// The fields of a date value; all zero for kNoDate.
LocalDateTime DecodeDateValue(DateValue value);

DateValue CurrentDateValue(System& system);

// Replaces the tokens %yyyy %mm %dd %hh %ii %ss (any letter case) by the
// fields of the date value; everything else is copied.
Text FillDatePattern(TextView pattern, DateValue value);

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
