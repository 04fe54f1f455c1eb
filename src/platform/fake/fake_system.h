// System services in memory, for tests: files and folders that the test
// lays out, the Windows sharing rules between open files, and clocks that
// the test sets.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/system.h"

namespace orvel {

// The fake's letter case: ASCII, Latin-1 and the basic Cyrillic letters.
char16_t FakeLowerCase(char16_t c);

class FakeSystem final : public System {
 public:
  explicit FakeSystem(char16_t separator = u'/');

  // Layout. Paths use either separator; a folder's parent need not exist.
  void AddFolder(const Text& path);
  // A new file, or new bytes for the file that is there, written now (as
  // another program would: a new modification time).
  void AddFile(const Text& path, std::string bytes);
  // Another program puts a new file with these bytes in the file's place
  // (by a rename, as a sync client does), with the old file's modification
  // time: only the identity tells.
  void PutInPlaceKeepingTime(const Text& path, std::string bytes);
  // Another program writes the file in place and sets its modification
  // time back (or the time's unit is too coarse to move): only the bytes
  // tell.
  void WriteKeepingTime(const Text& path, std::string bytes);
  // A pipe, a socket or a device: it is there, but it is no file.
  void AddSpecial(const Text& path);
  // A symbolic link; a relative target counts from the link's folder. The
  // target need not exist.
  void AddLink(const Text& path, const Text& target);
  // The link's target, or nothing when the path is no link.
  std::optional<Text> LinkAt(const Text& path) const;
  // The size the file claims to have, whatever it holds (as a growing log
  // or a file of the kernel does).
  void SetClaimedSize(const Text& path, std::int64_t size);
  // Writes fail once all files together would hold more than this.
  void SetDiskCapacity(std::size_t bytes) { capacity_ = bytes; }
  // A disk of its own mounted at the folder: writes to files under it fail
  // once they would hold more than this together (a USB stick that is
  // full, while the other disks have room).
  void SetDiskCapacity(const Text& folder, std::size_t bytes);
  // Another program removes the folder and everything in it (a stick
  // pulled, a share gone, a sync client's rename).
  void RemoveFolder(const Text& path);
  // A file that may not be written, or a folder in which nothing may be made.
  void SetReadOnly(const Text& path, bool readOnly);
  // The bytes of a file, or nothing when there is no such file.
  std::optional<std::string> FileBytes(const Text& path) const;
  // How many times a file was opened with write access.
  int WriteOpens(const Text& path) const;

  void SetProgramPath(Text path) { programPath_ = std::move(path); }
  void SetDocumentsFolder(std::optional<Text> path) { documents_ = std::move(path); }
  void SetTemporaryFolder(std::optional<Text> path) { temporary_ = std::move(path); }
  void SetPrivateDataFolder(std::optional<Text> path) { privateData_ = std::move(path); }
  void SetUserDataFolder(std::optional<Text> path) { userData_ = std::move(path); }
  void SetProgramFolders(std::vector<Text> folders) { programFolders_ = std::move(folders); }
  // The process's current folder, and (Windows) a drive's own one.
  void SetCurrentFolder(Text path) { currentFolder_ = std::move(path); }
  void SetDriveFolder(char16_t drive, Text path) { driveFolders_[drive] = std::move(path); }
  void SetLocalTime(const LocalDateTime& time) { localTime_ = time; }
  void SetMonotonicMilliseconds(std::int64_t ms) { clock_ = ms; }
  void AdvanceMilliseconds(std::int64_t ms) { clock_ += ms; }
  // Makes every folder creation fail.
  void RefuseFolderCreation(bool refuse) { refuseFolders_ = refuse; }

  // A slow disk: work started aside finishes this many milliseconds of the
  // fake clock after it started, and what it writes lands then (0: at the
  // first look). The clock moves with the test, or with a wait for the work.
  void SetDiskDelay(std::int64_t ms) { diskDelay_ = ms; }
  // A disk that hangs (a share whose server went away): a call that work
  // started aside makes on a path under the folder, or a flush of a file
  // there, never returns. What the work did before stays; the work never
  // finishes. The window's own calls (a load) still answer.
  void HangDisk(const Text& folder) { hungFolders_.insert(Key(folder)); }
  // How many works were started aside, and how many hang now.
  int AsideWorks() const { return asideWorks_; }
  int HungWorks() const { return hungWorks_; }
  std::shared_ptr<AsideWork> StartAside(std::function<void()> work) override;
  // Runs aside work now, as its thread would (the fake's works).
  void RunAside(std::function<void()>& work, bool& hung);

  std::unique_ptr<File> OpenFile(const Text& path, const FileMode& mode) override;
  FileStamp Inspect(const Text& path) override;
  Text ResolveLinks(const Text& path) override;
  bool ReplaceAtomically(const Text& source, const Text& target) override;
  bool MoveToNewName(const Text& source, const Text& target) override;
  std::vector<Text> FolderEntries(const Text& folder) override;
  bool RemoveFile(const Text& path) override;
  void LimitAccessLike(const Text& copy, const Text& original) override;
  int LinkCount(const Text& path) override;
  // A second name for the file that is there (a hard link): both names
  // lead to the same bytes.
  void AddHardLink(const Text& path, const Text& existing);
  // POSIX permission bits of a file, as the fake keeps them: 0644 for a new
  // file, 0600 for one made owner-only.
  void SetPermissions(const Text& path, unsigned bits);
  std::optional<unsigned> Permissions(const Text& path) const;
  // The number the file is known by (its inode), as a disk laid out again
  // keeps it for a file that was there before.
  void SetIdentity(const Text& path, std::uint64_t index);
  bool CreateFolder(const Text& path) override;
  // Makes every ReplaceAtomically over a file that is there fail, as when
  // another program holds the note without sharing deletion (a file put
  // under a name that is free still moves).
  void RefuseReplace(bool refuse) { refuseReplace_ = refuse; }
  // A pause takes no time: it is counted, and the action (another program
  // letting go of a file, say) runs in it.
  void Pause(std::int64_t milliseconds) override;
  int Pauses() const { return pauses_; }
  void OnPause(std::function<void()> action) { onPause_ = std::move(action); }
  // Every path that exists now, files and folders.
  std::vector<Text> Listing() const;
  Text FullPath(const Text& path) override;
  std::optional<Text> TemporaryFolder() override { return temporary_; }
  std::optional<Text> PrivateDataFolder() override { return privateData_; }
  std::optional<Text> UserDataFolder() override { return userData_; }
  std::vector<Text> ProgramFolders() override { return programFolders_; }
  Text ProgramPath() override { return programPath_; }
  std::optional<Text> DocumentsFolder() override { return documents_; }
  char16_t PathSeparator() const override { return separator_; }
  LocalDateTime LocalTime() override { return localTime_; }
  Text LowerCase(const Text& text) override;
  bool StartProgram(const Text& program, const Text& parameters) override {
    started_.push_back({program, parameters});
    return startWorks_;
  }
  struct Started {
    Text program, parameters;
  };
  const std::vector<Started>& StartedPrograms() const { return started_; }
  void FailProgramStarts(bool fail) { startWorks_ = !fail; }
  // The files shown in the file manager, in order; it "starts" as other
  // programs do.
  bool ShowInFileManager(const Text& path) override {
    shownInFileManager_.push_back(path);
    return startWorks_;
  }
  const std::vector<Text>& ShownInFileManager() const { return shownInFileManager_; }
  bool MayWriteIn(const Text& folder) override;
  std::int64_t MonotonicMilliseconds() override { return clock_; }

  struct Node;

 private:
  static std::string Key(const Text& path);
  // The key a path leads to once every link on its last part is followed.
  std::string Follow(std::string key) const;
  // The used bytes and the capacity of the disk that holds the key.
  std::size_t UsedBytes(const std::string& disk) const;
  std::string DiskOf(const std::string& key) const;
  static std::string ParentKey(const std::string& key);
  bool ParentExists(const std::string& key) const;
  bool ParentWritable(const std::string& key) const;

  char16_t separator_;
  std::map<std::string, std::shared_ptr<Node>> files_;
  std::set<std::string> folders_;
  std::map<std::string, Text> links_;
  std::int64_t writeClock_ = 0;
  std::size_t capacity_ = static_cast<std::size_t>(-1);
  Text programPath_;
  std::optional<Text> documents_;
  std::optional<Text> temporary_;
  std::optional<Text> privateData_;
  std::optional<Text> userData_;
  std::vector<Text> programFolders_;
  Text currentFolder_;
  std::map<char16_t, Text> driveFolders_;
  std::map<std::string, std::size_t> disks_;  // mount folder key, capacity
  LocalDateTime localTime_{};
  std::int64_t clock_ = 0;
  bool refuseFolders_ = false;
  bool refuseReplace_ = false;
  int pauses_ = 0;
  std::function<void()> onPause_;
  std::vector<Started> started_;
  std::vector<Text> shownInFileManager_;
  std::set<std::string> readOnlyFolders_;
  bool startWorks_ = true;
  std::int64_t diskDelay_ = 0;
  std::set<std::string> hungFolders_;
  bool aside_ = false;  // aside work is running
  int asideWorks_ = 0;
  int hungWorks_ = 0;
  // Never returns to aside work on a path under a hung folder.
  void HoldUp(const std::string& key) const;
  friend class FakeAsideWork;
};

}  // namespace orvel
