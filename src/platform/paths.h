// Making a path full by its text alone: from the current folder (on
// Windows also from a drive's own current folder), with "." and ".."
// taken out. The fake system uses it as it is; the real ones lean on it
// where the operating system has no such call.
#pragma once

#include <functional>

#include "platform/text.h"

namespace orvel {

enum class PathStyle {
  Posix,    // "/" only; a full path starts with it
  Windows,  // "\" or "/"; "C:\", "\\server\share\", "C:" and "\" roots
};

// Whether c separates the names of a path of that style.
bool IsSeparator(char16_t c, PathStyle style);

struct PathBase {
  PathStyle style = PathStyle::Posix;
  // The full path of the current folder.
  Text currentFolder;
  // Windows: the folder a drive-relative path ("D:notes\a.txt") counts
  // from on that drive (given as an upper-case letter), or empty when the
  // drive has none, which makes it the drive's root. The current folder's
  // own drive always counts from the current folder.
  std::function<Text(char16_t drive)> driveFolder;
};

// The path as a full path: one separator between names (the style's own,
// "\" on Windows), "." dropped, ".." taking the name before it away (never
// the root). A separator at the end stays. Empty text stays empty, and a
// Windows path that starts "\\?\" or "\\.\" is taken as it is.
Text LexicalFullPath(TextView path, const PathBase& base);

}  // namespace orvel
