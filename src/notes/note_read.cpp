#include "notes/note_read.h"

#include <cstddef>

namespace orvel {

std::uint64_t NoteHash(std::string_view bytes, std::uint64_t hash) {
  for (const unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

NoteBytes ReadNoteBytes(System& system, const Text& path, std::int64_t limit, const FileMode& mode) {
  NoteBytes read;
  // Asked before anything is opened: opening a pipe or a device may wait
  // for ever, or do something to the device.
  const FileStamp before = system.Inspect(path);
  if (before.kind == PathKind::Special) {
    read.outcome = ReadOutcome::NotAFile;
    return read;
  }
  if (before.kind == PathKind::File && before.size > limit) {
    read.outcome = ReadOutcome::TooLarge;
    return read;
  }
  auto file = system.OpenFile(path, mode);
  if (!file) return read;
  read.stamp = system.Inspect(path);  // the open may have made the file
  if (!file->Read(static_cast<std::size_t>(limit) + 1, read.bytes)) {
    read.outcome = ReadOutcome::Unreadable;
  } else if (static_cast<std::int64_t>(read.bytes.size()) > limit) {
    read.outcome = ReadOutcome::TooLarge;
  } else {
    read.outcome = ReadOutcome::Read;
  }
  return read;
}

}  // namespace orvel
