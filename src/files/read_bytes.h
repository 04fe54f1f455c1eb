// Reading a file's bytes whole, bounded: what a load and a look at another
// writer's version have in common.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system.h"

namespace orvel {

enum class ReadOutcome {
  Read,
  NotAFile,  // a pipe, a socket or a device: never opened
  TooLarge,  // more than the limit, whatever size the file claimed
  Unreadable,  // opened, but a read failed part-way
  OpenFailed,  // missing (for a mode that does not create), refused, locked, a folder
};

struct FileBytes {
  ReadOutcome outcome = ReadOutcome::OpenFailed;
  std::string bytes;
  // The file as it was when the read began: a write that comes during the
  // read shows as a newer stamp next time.
  FileStamp stamp;
};

// Reads a file whole, opened with `mode`, never more than `limit` + 1
// bytes of it: a file that claims another size than it has (a growing log,
// a file of the kernel's) is refused as soon as it passes the limit.
FileBytes ReadFileBytes(System& system, const Text& path, std::int64_t limit, const FileMode& mode);

}  // namespace orvel
