// Reading a note file from disk: whole, bounded, with the stamp it had; and
// the hash that tells one version of its bytes from another.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system.h"
#include "platform/text.h"

namespace orvel {

// A 64-bit FNV-1a hash of the bytes, continued from `hash` when the bytes
// come in pieces.
inline constexpr std::uint64_t kFreshHash = 0xcbf29ce484222325ULL;
std::uint64_t NoteHash(std::string_view bytes, std::uint64_t hash = kFreshHash);

enum class ReadOutcome {
  Read,
  NotAFile,  // a pipe, a socket or a device: never opened
  TooLarge,  // more than the limit, whatever size the file claimed
  Unreadable,  // opened, but a read failed part-way
  OpenFailed,  // missing (for a mode that does not create), refused, locked, a folder
};

struct NoteBytes {
  ReadOutcome outcome = ReadOutcome::OpenFailed;
  std::string bytes;
  // The file as it was when the read began: a write that comes during the
  // read shows as a newer stamp next time.
  FileStamp stamp;
};

// Reads a note file whole, opened with `mode`, never more than `limit` + 1
// bytes of it: a file that claims another size than it has (a growing log,
// a file of the kernel's) is refused as soon as it passes the limit.
NoteBytes ReadNoteBytes(System& system, const Text& path, std::int64_t limit, const FileMode& mode);

}  // namespace orvel
