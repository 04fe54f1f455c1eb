// A system that records every file operation the program makes, as the
// disk sees it, and passes each call on to the fake system beneath it. It
// can also make one call of them fail (a full disk, access denied).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "crash_states.h"
#include "platform/fake/fake_system.h"
#include "platform/forwarding_system.h"

namespace orvel::power {

// What the real system's calls put on the disk, as their documentation
// promises it at the weakest.
struct Platform {
  const char* name;
  // ReplaceAtomically renames, then flushes the folder (fsync of the
  // folder natively). Otherwise the rename is written through
  // (MOVEFILE_WRITE_THROUGH on Windows): on the disk once the call
  // returns, and, replacing a file, not promised to be one step: the old
  // file may be gone before the new one has its name.
  bool flushesFolderAfterRename;
  // CreateFolder flushes the folder it is made in.
  bool flushesFolderAfterCreate;
};

inline constexpr Platform kPosix{"posix", true, true};
// FlushFileBuffers pushes a file's data; nothing documented pushes a
// folder: new names, removals and new folders reach the disk whenever
// they do, or with a rename written through that needs them.
inline constexpr Platform kWindows{"windows", false, false};

// Records the calls made on any system: the fake one beneath the crash
// states, or a real one whose calls are compared with those explored.
class RecordingSystem final : public ForwardingSystem {
 public:
  RecordingSystem(System& inner, Platform platform) : ForwardingSystem(inner), inner_(inner), platform_(platform) {}

  void Start() {
    recording_ = true;
    ops_.clear();
    calls_ = 0;
  }
  void Stop() { recording_ = false; }
  const std::vector<Op>& Ops() const { return ops_; }
  // The calls that change the disk (opens that write, writes, flushes,
  // replacements, removals, folders) made since Start.
  std::size_t Calls() const { return calls_; }
  // The call with this number (from 0, counted as Calls counts) fails.
  void FailCall(std::optional<std::size_t> call) { failCall_ = call; }

  std::unique_ptr<File> OpenFile(const Text& path, const FileMode& mode) override;
  bool ReplaceAtomically(const Text& source, const Text& target) override;
  bool MoveToNewName(const Text& source, const Text& target) override;
  bool RemoveFile(const Text& path) override;
  bool CreateFolder(const Text& path) override;

  // Used by the files it opens.
  void Record(Op op) {
    if (recording_) ops_.push_back(std::move(op));
  }
  // Counts a call that changes the disk; false where it is the one to fail.
  bool Allow() {
    if (!recording_) return true;
    const std::size_t call = calls_++;
    return !(failCall_ && call == *failCall_);
  }

 private:
  System& inner_;
  Platform platform_;
  bool recording_ = false;
  std::vector<Op> ops_;
  std::size_t calls_ = 0;
  std::optional<std::size_t> failCall_;
};

// The text of the note a path starts from, the same on the fake machine
// and on the real one: large enough to be written in several pieces of
// 512 bytes and of 4,096.
std::string OldText();

// The folders of a machine by the parts they play: a path under one is
// written with its role ("data", "notes", "private", ...) in its place.
using Roles = std::vector<std::pair<std::string, std::string>>;  // path key, role

// The calls of a recording, one a line, as the sequence files hold them
// (tests/program/sequences) and as the real systems' traces are written
// (tests/crash/sequence): "create", "write", "truncate" and "flush" of a
// file, "rename" from to, "remove", "mkdir", "flush-folder"; paths given by
// their roles, and a rescue copy's date as DATE. Writes that follow each
// other into one file are one line. A replacement's removal of the old
// file (Windows) is part of its rename.
std::vector<std::string> SequenceLines(const Disk& before, const std::vector<Op>& ops, const Roles& roles);

}  // namespace orvel::power
