// What a power cut can leave on a disk. The file operations Orvel made
// through the system (recorded by RecordingSystem) are replayed onto the
// disk as it stood before them, and every state the disk could be in
// after a cut at any point is built, under a persistence model.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/fake_system.h"

namespace orvel::power {

// One file operation as the disk sees it. Paths are keys: '/' between
// folders, no separator at the end.
enum class OpKind {
  CreateFile,    // a new name for a new, empty file
  Write,         // bytes at an offset of a file
  Truncate,      // a file cut (or grown) to `offset` bytes
  FlushFile,     // a file's data pushed to the disk (fsync, FlushFileBuffers)
  Rename,        // `path` takes the name `target`, replacing what was there
  Remove,        // a name taken away
  CreateFolder,  // a new folder
  FlushFolder,   // a folder's names pushed to the disk (fsync of the folder)
};

struct Op {
  OpKind kind = OpKind::Write;
  std::string path;
  std::string target;
  std::uint64_t file = 0;   // which file (an inode); for a rename, the one it moves
  std::size_t offset = 0;   // a write's offset, a truncation's size
  std::string bytes;
  // A rename that is on the disk when its call returns (Windows'
  // MOVEFILE_WRITE_THROUGH), with the file it moves and the folder it
  // goes to.
  bool writeThrough = false;
  // A step of the next op's call (a replacement's removal of the old
  // file on Windows): on the disk whenever that call is.
  bool partOfNext = false;
};

// Files by number, names leading to them, folders.
struct Disk {
  std::set<std::string> folders;
  std::map<std::string, std::uint64_t> names;
  std::map<std::uint64_t, std::string> files;
  friend bool operator==(const Disk&, const Disk&) = default;
  friend auto operator<=>(const Disk&, const Disk&) = default;
  // The bytes at a path, or nothing.
  const std::string* At(const std::string& path) const;
};

std::string PathKey(const Text& path);
std::string FolderOf(const std::string& key);

// The persistence models. Each says which of the operations issued before
// the cut reached the disk; an operation that a later flush covered always
// did.
enum class Model {
  // Folder operations reach the disk in the order they were made (ext4
  // with data=ordered, NTFS's journal): some first part of them. Data that
  // was not flushed may be missing or cut short: of each file's unflushed
  // writes, some first part reached the disk, the last one perhaps only up
  // to a boundary of 512 bytes.
  Ordered,
  // Any subset of the operations since the last flush that covers them
  // reached the disk, in any order: a rename without the data it covers
  // unless that data was flushed, a new name without its folder's flush.
  // A write may reach it in part, in pieces of 512 and of 4,096 bytes.
  Weak,
};

const char* ModelName(Model model);

// What one state must show. `returned` is true once the operation under
// test had returned success (and with it every flush it made).
struct CrashState {
  Disk disk;
  bool returned = false;
  friend auto operator<=>(const CrashState&, const CrashState&) = default;
};

// A recorded run: the disk before, the operations, and how many of them
// had been made when the operation under test returned success (none
// where it failed).
struct Recording {
  Disk before;
  std::vector<Op> ops;
  std::size_t returnedAfter = static_cast<std::size_t>(-1);
};

// Every distinct state a cut at any point of the recording can leave under
// the model, the state with everything on the disk included. Where the
// choices at one point would give more than kMostChoices combinations,
// every single choice is still taken (each operation or piece left out
// alone, each kept alone), and the rest is a fixed sample of
// kMostChoices combinations drawn with a fixed seed: the same states at
// every run.
inline constexpr std::size_t kMostChoices = 4096;
std::set<CrashState> CrashStates(const Recording& recording, Model model);

// The disk as it stands in the fake system (regular files, hard links
// and folders).
Disk TakeDisk(FakeSystem& system);
// Lays the disk out in a fake system (which already holds the machine),
// each file with the number it has on the disk.
void LayOutDisk(FakeSystem& system, const Disk& disk);

// Describes a state for a failure message.
std::string Describe(const Disk& disk);

}  // namespace orvel::power
