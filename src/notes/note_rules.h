// The rules a note's path decides: its size limit, whether its digits are
// painted, where the caret starts.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace orvel {

// 16384 for a path ending exactly in ".orv", 65536 for any other: past it,
// the title says so.
std::int64_t TextLimit(TextView path);

// The largest file opened as a note: far past any note's limit, so that
// every note Orvel wrote opens again, while a file that never ends (a
// growing log, a file of the kernel's) is still cut off.
inline constexpr std::int64_t kLargestNote = std::int64_t{64} << 20;

// Whether the digits of the note at this path are painted: ".orv", a file
// name of twelve characters, or "201" anywhere in the path.
bool PaintsDigits(TextView path);

// Whether the caret goes to the end after loading: a name in the path that
// starts with "201" (the platform's separator, then "201").
bool CaretStartsAtEnd(TextView path, char16_t separator);

}  // namespace orvel
