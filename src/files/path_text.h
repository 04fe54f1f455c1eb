// Path text, and the few questions about folders that go with it: where a
// path's folder ends, its file name, a folder written with its separator,
// a folder made when it is missing.
#pragma once

#include <cstdint>

#include "platform/system.h"

namespace orvel {

// Everything up to and including the last slash or backslash (on every
// system); empty when there is none.
Text PathFolder(TextView path);
// Everything after the last slash or backslash; the whole path when there
// is none; empty when the path ends with one.
Text PathFileName(TextView path);

// The longest name of one file or folder that file systems take: 255 bytes
// of UTF-8 natively, 255 UTF-16 units on Windows, which a name of 255
// bytes never passes.
inline constexpr std::size_t kLongestName = 255;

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

}  // namespace orvel
