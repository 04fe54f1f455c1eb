// System services in memory (fake_system.h): files and folders the test
// lays out, Windows' sharing rules between open files, clocks the test
// sets, a full disk the test asks for.
#include "platform/fake/fake_system.h"

#include "platform/paths.h"

#include <algorithm>
#include <functional>

namespace orvel {

struct FakeSystem::Node {
  Node() : identity(++lastIdentity) {}
  // Every file made gets a number of its own, as an inode.
  static inline std::uint64_t lastIdentity = 0;
  std::uint64_t identity;
  std::string bytes;
  std::int64_t modified = 0;
  std::optional<std::int64_t> claimedSize;
  bool readOnly = false;
  bool special = false;
  unsigned permissions = 0644;
  int readers = 0, writers = 0, denyRead = 0, denyWrite = 0;
  int writeOpens = 0;
};

namespace {

class FakeFile final : public File {
 public:
  // A write moves the file's modification time to the system's next tick
  // and fails when the disk would hold more than it can.
  struct Disk {
    std::int64_t* clock;
    std::function<bool(std::size_t)> fits;
    std::function<void()> flushing;  // a disk that hangs never comes back
  };

  FakeFile(std::shared_ptr<FakeSystem::Node> node, const FileMode& mode, Disk disk)
      : node_(std::move(node)),
        disk_(std::move(disk)),
        read_(mode.access != FileAccess::Write),
        write_(mode.access != FileAccess::Read),
        denyRead_(!(mode.share & kShareRead)),
        denyWrite_(!(mode.share & kShareWrite)) {
    node_->readers += read_;
    node_->writers += write_;
    node_->denyRead += denyRead_;
    node_->denyWrite += denyWrite_;
  }
  ~FakeFile() override {
    node_->readers -= read_;
    node_->writers -= write_;
    node_->denyRead -= denyRead_;
    node_->denyWrite -= denyWrite_;
  }
  FakeFile(const FakeFile&) = delete;
  FakeFile& operator=(const FakeFile&) = delete;

  bool Read(std::size_t most, std::string& bytes) override {
    if (!read_) return false;
    if (position_ < node_->bytes.size()) {
      const std::size_t count = std::min(most, node_->bytes.size() - position_);
      bytes.append(node_->bytes, position_, count);
      position_ += count;
    }
    return true;
  }
  bool Write(std::string_view bytes) override {
    if (!write_) return false;
    // On a full disk as much is written as fits, and then the write fails.
    bool fits = true;
    while (!bytes.empty() && position_ + bytes.size() > node_->bytes.size() &&
           !disk_.fits(position_ + bytes.size() - node_->bytes.size())) {
      bytes.remove_suffix(1);
      fits = false;
    }
    node_->modified = ++*disk_.clock;
    if (node_->bytes.size() < position_) node_->bytes.resize(position_, '\0');
    node_->bytes.replace(position_, std::min(bytes.size(), node_->bytes.size() - position_), bytes);
    position_ += bytes.size();
    return fits;
  }
  bool Rewind() override {
    position_ = 0;
    return true;
  }
  bool TruncateHere() override {
    if (!write_) return false;
    node_->modified = ++*disk_.clock;
    node_->bytes.resize(position_, '\0');
    return true;
  }
  bool FlushToDisk() override {
    disk_.flushing();
    return true;
  }

 private:
  std::shared_ptr<FakeSystem::Node> node_;
  Disk disk_;
  std::size_t position_ = 0;
  bool read_, write_, denyRead_, denyWrite_;
};

}  // namespace

FakeSystem::FakeSystem(char16_t separator) : separator_(separator) {}

std::string FakeSystem::Key(const Text& path) {
  std::string key = TextToUtf8(path);
  std::replace(key.begin(), key.end(), '\\', '/');
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// The folder a path stands in; empty for a path relative to the current
// folder.
std::string FakeSystem::ParentKey(const std::string& key) {
  const std::size_t cut = key.rfind('/');
  if (cut == std::string::npos) return {};
  return cut == 0 ? "/" : key.substr(0, cut);
}

bool FakeSystem::ParentExists(const std::string& key) const {
  const std::string parent = ParentKey(key);
  return parent.empty() || folders_.count(parent) != 0;
}

// A file or folder can be made there: its folder is there and takes new
// names, and its own name is no longer than file systems take (255 bytes).
bool FakeSystem::ParentWritable(const std::string& key) const {
  const std::size_t cut = key.rfind('/');
  const std::size_t nameSize = cut == std::string::npos ? key.size() : key.size() - cut - 1;
  return nameSize <= 255 && ParentExists(key) && readOnlyFolders_.count(ParentKey(key)) == 0;
}

void FakeSystem::AddFolder(const Text& path) { folders_.insert(Key(path)); }

void FakeSystem::AddFile(const Text& path, std::string bytes) {
  auto& node = files_[Follow(Key(path))];
  if (!node) node = std::make_shared<Node>();
  node->bytes = std::move(bytes);
  node->modified = ++writeClock_;
}

void FakeSystem::PutInPlaceKeepingTime(const Text& path, std::string bytes) {
  const std::string key = Follow(Key(path));
  const auto found = files_.find(key);
  if (found == files_.end()) return AddFile(path, std::move(bytes));
  auto node = std::make_shared<Node>();
  node->bytes = std::move(bytes);
  node->modified = found->second->modified;
  found->second = std::move(node);
}

void FakeSystem::WriteKeepingTime(const Text& path, std::string bytes) {
  const auto found = files_.find(Follow(Key(path)));
  if (found == files_.end()) return AddFile(path, std::move(bytes));
  found->second->bytes = std::move(bytes);
}

void FakeSystem::SetClaimedSize(const Text& path, std::int64_t size) {
  if (auto found = files_.find(Follow(Key(path))); found != files_.end()) found->second->claimedSize = size;
}

void FakeSystem::AddSpecial(const Text& path) {
  auto node = std::make_shared<Node>();
  node->special = true;
  files_[Key(path)] = std::move(node);
}

void FakeSystem::AddLink(const Text& path, const Text& target) { links_[Key(path)] = target; }

std::optional<Text> FakeSystem::LinkAt(const Text& path) const {
  const auto found = links_.find(Key(path));
  if (found == links_.end()) return std::nullopt;
  return found->second;
}

std::string FakeSystem::Follow(std::string key) const {
  for (int hop = 0; hop < 40; ++hop) {
    const auto link = links_.find(key);
    if (link == links_.end()) return key;
    std::string target = Key(link->second);
    const bool absolute = (!target.empty() && target.front() == '/') || (target.size() >= 2 && target[1] == ':');
    if (!absolute) {
      const std::string parent = ParentKey(key);
      if (!parent.empty()) target = (parent == "/" ? "" : parent) + "/" + target;
    }
    key = target;
  }
  return key;
}

Text FakeSystem::ResolveLinks(const Text& path) {
  const std::string key = Key(path);
  if (links_.count(key) == 0) return path;
  std::string resolved = Follow(key);
  std::replace(resolved.begin(), resolved.end(), '/', static_cast<char>(separator_));
  return Utf8ToText(resolved);
}

namespace {

bool IsUnder(const std::string& key, const std::string& folder) {
  return key.size() > folder.size() && key.compare(0, folder.size(), folder) == 0 &&
         (folder.back() == '/' || key[folder.size()] == '/');
}

}  // namespace

// The mount folder of the disk that holds the key; empty for the main disk.
std::string FakeSystem::DiskOf(const std::string& key) const {
  std::string disk;
  for (const auto& [folder, capacity] : disks_) {
    if (IsUnder(key, folder) && folder.size() > disk.size()) disk = folder;
  }
  return disk;
}

std::size_t FakeSystem::UsedBytes(const std::string& disk) const {
  std::size_t used = 0;
  for (const auto& [key, node] : files_) {
    if (DiskOf(key) == disk) used += node->bytes.size();
  }
  return used;
}

void FakeSystem::SetDiskCapacity(const Text& folder, std::size_t bytes) { disks_[Key(folder)] = bytes; }

void FakeSystem::RemoveFolder(const Text& path) {
  const std::string folder = Key(path);
  std::erase_if(files_, [&](const auto& entry) { return IsUnder(entry.first, folder); });
  std::erase_if(links_, [&](const auto& entry) { return IsUnder(entry.first, folder); });
  std::erase_if(folders_, [&](const std::string& key) { return key == folder || IsUnder(key, folder); });
  std::erase_if(readOnlyFolders_, [&](const std::string& key) { return key == folder || IsUnder(key, folder); });
}

Text FakeSystem::FullPath(const Text& path) {
  PathBase base{separator_ == u'\\' ? PathStyle::Windows : PathStyle::Posix, currentFolder_, {}};
  base.driveFolder = [this](char16_t drive) {
    const auto found = driveFolders_.find(drive);
    return found == driveFolders_.end() ? Text() : found->second;
  };
  return LexicalFullPath(path, base);
}

void FakeSystem::SetReadOnly(const Text& path, bool readOnly) {
  const std::string key = Key(path);
  if (folders_.count(key) != 0) {
    if (readOnly) {
      readOnlyFolders_.insert(key);
    } else {
      readOnlyFolders_.erase(key);
    }
  }
  if (auto found = files_.find(key); found != files_.end()) found->second->readOnly = readOnly;
}

std::optional<std::string> FakeSystem::FileBytes(const Text& path) const {
  const auto found = files_.find(Follow(Key(path)));
  if (found == files_.end()) return std::nullopt;
  return found->second->bytes;
}

int FakeSystem::WriteOpens(const Text& path) const {
  const auto found = files_.find(Key(path));
  return found == files_.end() ? 0 : found->second->writeOpens;
}

std::unique_ptr<File> FakeSystem::OpenFile(const Text& path, const FileMode& mode) {
  if (path.empty()) return nullptr;
  HoldUp(Key(path));
  std::string key = Key(path);
  if (mode.disposition == FileDisposition::CreateNew) {
    if (links_.count(key) != 0 || files_.count(key) != 0) return nullptr;  // never through a link
  } else {
    key = Follow(key);
  }
  if (folders_.count(key) != 0) return nullptr;
  const bool read = mode.access != FileAccess::Write;
  const bool write = mode.access != FileAccess::Read;
  auto found = files_.find(key);
  if (found == files_.end()) {
    if (mode.disposition == FileDisposition::OpenExisting ||
        mode.disposition == FileDisposition::TruncateExisting || !ParentWritable(key)) {
      return nullptr;
    }
    found = files_.emplace(key, std::make_shared<Node>()).first;
    if (mode.ownerOnly) found->second->permissions = 0600;
  } else {
    Node& node = *found->second;
    if (node.special || (write && node.readOnly)) return nullptr;
    if ((read && node.denyRead) || (write && node.denyWrite) ||
        (!(mode.share & kShareRead) && node.readers) ||
        (!(mode.share & kShareWrite) && node.writers)) {
      return nullptr;
    }
    if (mode.disposition == FileDisposition::CreateAlways ||
        mode.disposition == FileDisposition::TruncateExisting) {
      node.bytes.clear();
      node.modified = ++writeClock_;
    }
  }
  if (write) ++found->second->writeOpens;
  FakeFile::Disk disk{&writeClock_,
                      [this, disk = DiskOf(key)](std::size_t more) {
                        const auto mounted = disks_.find(disk);
                        const std::size_t capacity = mounted == disks_.end() ? capacity_ : mounted->second;
                        return UsedBytes(disk) + more <= capacity;
                      },
                      [this, key] { HoldUp(key); }};
  return std::make_unique<FakeFile>(found->second, mode, std::move(disk));
}

FileStamp FakeSystem::Inspect(const Text& path) {
  if (path.empty()) return {};
  HoldUp(Key(path));
  const std::string key = Follow(Key(path));
  if (folders_.count(key) != 0) return {PathKind::Folder, 0, 0, {}};
  const auto found = files_.find(key);
  if (found == files_.end()) return {};
  const Node& node = *found->second;
  if (node.special) return {PathKind::Special, 0, 0, {}};
  return {PathKind::File, node.claimedSize.value_or(static_cast<std::int64_t>(node.bytes.size())), node.modified,
          {1, node.identity}};
}

bool FakeSystem::ReplaceAtomically(const Text& source, const Text& target) {
  HoldUp(Key(target));
  const std::string from = Key(source), to = Key(target);
  auto found = files_.find(from);
  if ((refuseReplace_ && files_.count(to) != 0) || found == files_.end() || folders_.count(to) != 0 ||
      links_.count(to) != 0) {
    return false;
  }
  if (auto old = files_.find(to); old != files_.end()) {
    const Node& node = *old->second;
    if (node.special || node.readOnly || node.readers || node.writers) return false;  // no delete sharing
  }
  auto node = found->second;
  const auto old = files_.find(to);
  if (old != files_.end()) node->permissions = old->second->permissions;
  files_.erase(found);
  files_[to] = std::move(node);
  return true;
}

void FakeSystem::Pause(std::int64_t) {
  ++pauses_;
  if (onPause_) onPause_();
}

bool FakeSystem::MoveToNewName(const Text& source, const Text& target) {
  const std::string from = Key(source), to = Key(target);
  auto found = files_.find(from);
  if (found == files_.end() || files_.count(to) != 0 || folders_.count(to) != 0 || links_.count(to) != 0 ||
      !ParentWritable(to)) {
    return false;
  }
  auto node = found->second;
  files_.erase(found);
  files_[to] = std::move(node);
  return true;
}

std::vector<Text> FakeSystem::FolderEntries(const Text& folder) {
  const std::string key = Key(folder);
  std::vector<Text> names;
  if (folders_.count(key) == 0) return names;
  auto take = [&](const std::string& path) {
    if (ParentKey(path) == key) names.push_back(Utf8ToText(path.substr(path.rfind('/') + 1)));
  };
  for (const auto& [path, node] : files_) take(path);
  for (const std::string& path : folders_) take(path);
  for (const auto& [path, target] : links_) take(path);
  return names;
}

void FakeSystem::LimitAccessLike(const Text& copy, const Text& original) {
  HoldUp(Key(copy));
  const auto made = files_.find(Key(copy));
  const auto note = files_.find(Follow(Key(original)));
  if (made == files_.end() || note == files_.end()) return;
  made->second->permissions = 0600 | (note->second->permissions & 0066);
}

int FakeSystem::LinkCount(const Text& path) {
  HoldUp(Key(path));
  const auto found = files_.find(Follow(Key(path)));
  if (found == files_.end() || found->second->special) return 0;
  return static_cast<int>(std::count_if(files_.begin(), files_.end(),
                                        [&found](const auto& entry) { return entry.second == found->second; }));
}

void FakeSystem::AddHardLink(const Text& path, const Text& existing) {
  if (auto found = files_.find(Follow(Key(existing))); found != files_.end()) files_[Key(path)] = found->second;
}

void FakeSystem::SetPermissions(const Text& path, unsigned bits) {
  if (auto found = files_.find(Follow(Key(path))); found != files_.end()) found->second->permissions = bits;
}

void FakeSystem::SetIdentity(const Text& path, std::uint64_t index) {
  if (auto found = files_.find(Follow(Key(path))); found != files_.end()) found->second->identity = index;
}

std::optional<unsigned> FakeSystem::Permissions(const Text& path) const {
  const auto found = files_.find(Follow(Key(path)));
  if (found == files_.end()) return std::nullopt;
  return found->second->permissions;
}

bool FakeSystem::RemoveFile(const Text& path) {
  HoldUp(Key(path));
  if (links_.erase(Key(path)) != 0) return true;  // the link goes, never its target
  auto found = files_.find(Key(path));
  if (found == files_.end() || found->second->readOnly) return false;
  files_.erase(found);
  return true;
}

char16_t FakeLowerCase(char16_t c) {
  const bool upper = (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F);
  return upper ? static_cast<char16_t>(c + 0x20) : c;
}

Text FakeSystem::LowerCase(const Text& text) {
  Text out = text;
  for (char16_t& c : out) c = FakeLowerCase(c);
  return out;
}

std::vector<Text> FakeSystem::Listing() const {
  std::vector<Text> all;
  for (const auto& [key, node] : files_) all.push_back(Utf8ToText(key));
  for (const auto& key : folders_) all.push_back(Utf8ToText(key));
  for (const auto& [key, target] : links_) all.push_back(Utf8ToText(key));
  return all;
}

bool FakeSystem::CreateFolder(const Text& path) {
  HoldUp(Key(path));
  const std::string key = Key(path);
  if (refuseFolders_ || key.empty() || folders_.count(key) != 0 || files_.count(key) != 0 ||
      !ParentWritable(key)) {
    return false;
  }
  folders_.insert(key);
  return true;
}

bool FakeSystem::MayWriteIn(const Text& folder) {
  HoldUp(Key(folder));
  const std::string key = Key(folder);
  return folders_.count(key) != 0 && readOnlyFolders_.count(key) == 0;
}

// --- work aside ---

namespace {

// Thrown where aside work meets a disk that hangs: the work stops there
// for good, as its thread would.
struct DiskHangs {};

bool Under(const std::string& key, const std::string& folder) {
  return key == folder || (key.size() > folder.size() && key.compare(0, folder.size(), folder) == 0 &&
                           (folder.back() == '/' || key[folder.size()] == '/'));
}

}  // namespace

void FakeSystem::HoldUp(const std::string& key) const {
  if (!aside_) return;
  for (const std::string& folder : hungFolders_) {
    if (Under(key, folder)) throw DiskHangs{};
  }
}

void FakeSystem::RunAside(std::function<void()>& work, bool& hung) {
  aside_ = true;
  try {
    work();
  } catch (const DiskHangs&) {
    hung = true;
    ++hungWorks_;
  }
  aside_ = false;
  work = nullptr;
}

// Work on the fake clock: it runs, all at once, when its time has come (at
// a look or a wait), so that what it writes lands at the end of the delay.
class FakeAsideWork final : public AsideWork {
 public:
  FakeAsideWork(FakeSystem& system, std::function<void()> work)
      : system_(system), work_(std::move(work)), start_(system.clock_) {}

  bool Done() override {
    if (!ran_ && system_.clock_ >= start_ + system_.diskDelay_) Run();
    return ran_ && !hung_;
  }
  bool WaitDone(std::int64_t milliseconds) override {
    const std::int64_t waitEnd = system_.clock_ + milliseconds;
    if (!ran_ && start_ + system_.diskDelay_ <= waitEnd) {
      system_.clock_ = std::max(system_.clock_, start_ + system_.diskDelay_);
      Run();
    }
    if (ran_ && !hung_) return true;
    system_.clock_ = waitEnd;  // the whole wait passes
    return false;
  }

 private:
  void Run() {
    ran_ = true;
    system_.RunAside(work_, hung_);
  }

  FakeSystem& system_;
  std::function<void()> work_;
  std::int64_t start_;
  bool ran_ = false;
  bool hung_ = false;
};

std::shared_ptr<AsideWork> FakeSystem::StartAside(std::function<void()> work) {
  ++asideWorks_;
  return std::make_shared<FakeAsideWork>(*this, std::move(work));
}

}  // namespace orvel
