// A System that passes every call on to another: the base of wrappers that
// change a call or two (one that records what reaches the disk, one whose
// files are never flushed). Every call of System is passed on here, so a
// wrapper never misses one that is added later.
#pragma once

#include "platform/system.h"

namespace orvel {

class ForwardingSystem : public System {
 public:
  explicit ForwardingSystem(System& inner) : next_(inner) {}

  std::unique_ptr<File> OpenFile(const Text& path, const FileMode& mode) override {
    return next_.OpenFile(path, mode);
  }
  FileStamp Inspect(const Text& path) override { return next_.Inspect(path); }
  Text ResolveLinks(const Text& path) override { return next_.ResolveLinks(path); }
  bool ReplaceAtomically(const Text& source, const Text& target) override {
    return next_.ReplaceAtomically(source, target);
  }
  bool MoveToNewName(const Text& source, const Text& target) override { return next_.MoveToNewName(source, target); }
  std::vector<Text> FolderEntries(const Text& folder) override { return next_.FolderEntries(folder); }
  void LimitAccessLike(const Text& copy, const Text& original) override { next_.LimitAccessLike(copy, original); }
  int LinkCount(const Text& path) override { return next_.LinkCount(path); }
  bool RemoveFile(const Text& path) override { return next_.RemoveFile(path); }
  bool CreateFolder(const Text& path) override { return next_.CreateFolder(path); }
  Text FullPath(const Text& path) override { return next_.FullPath(path); }
  Text ProgramPath() override { return next_.ProgramPath(); }
  std::optional<Text> DocumentsFolder() override { return next_.DocumentsFolder(); }
  std::optional<Text> UserDataFolder() override { return next_.UserDataFolder(); }
  std::vector<Text> ProgramFolders() override { return next_.ProgramFolders(); }
  std::optional<Text> TemporaryFolder() override { return next_.TemporaryFolder(); }
  std::optional<Text> PrivateDataFolder() override { return next_.PrivateDataFolder(); }
  char16_t PathSeparator() const override { return next_.PathSeparator(); }
  bool MayWriteIn(const Text& folder) override { return next_.MayWriteIn(folder); }
  bool StartProgram(const Text& program, const Text& parameters) override {
    return next_.StartProgram(program, parameters);
  }
  bool ShowInFileManager(const Text& path) override { return next_.ShowInFileManager(path); }
  Text LowerCase(const Text& text) override { return next_.LowerCase(text); }
  const Charset& LegacyCharset() override { return next_.LegacyCharset(); }
  LocalDateTime LocalTime() override { return next_.LocalTime(); }
  std::int64_t MonotonicMilliseconds() override { return next_.MonotonicMilliseconds(); }
  void Pause(std::int64_t milliseconds) override { next_.Pause(milliseconds); }
  // On the inner system's terms (a fake disk's clock and delays); the work
  // itself calls whatever system it was given, this wrapper included.
  std::shared_ptr<AsideWork> StartAside(std::function<void()> work) override {
    return next_.StartAside(std::move(work));
  }

 private:
  System& next_;
};

}  // namespace orvel
