#include "recording_system.h"

namespace orvel::power {

namespace {

Op Made(OpKind kind, std::string path = {}, std::string target = {}, std::uint64_t file = 0, std::size_t offset = 0,
        std::string bytes = {}) {
  Op op;
  op.kind = kind;
  op.path = std::move(path);
  op.target = std::move(target);
  op.file = file;
  op.offset = offset;
  op.bytes = std::move(bytes);
  return op;
}

// An open file that records what is written through it, where, and its
// flushes.
class RecordingFile final : public File {
 public:
  RecordingFile(RecordingSystem& system, std::unique_ptr<File> inner, std::uint64_t file)
      : system_(system), inner_(std::move(inner)), file_(file) {}

  bool Read(std::size_t most, std::string& bytes) override {
    const std::size_t before = bytes.size();
    const bool read = inner_->Read(most, bytes);
    position_ += bytes.size() - before;
    return read;
  }
  bool Write(std::string_view bytes) override {
    if (!system_.Allow()) return false;
    if (!inner_->Write(bytes)) return false;
    system_.Record(Made(OpKind::Write, {}, {}, file_, position_, std::string(bytes)));
    position_ += bytes.size();
    return true;
  }
  bool Rewind() override {
    position_ = 0;
    return inner_->Rewind();
  }
  bool TruncateHere() override {
    if (!system_.Allow() || !inner_->TruncateHere()) return false;
    system_.Record(Made(OpKind::Truncate, {}, {}, file_, position_));
    return true;
  }
  bool FlushToDisk() override {
    if (!system_.Allow() || !inner_->FlushToDisk()) return false;
    system_.Record(Made(OpKind::FlushFile, {}, {}, file_));
    return true;
  }

 private:
  RecordingSystem& system_;
  std::unique_ptr<File> inner_;
  std::uint64_t file_;
  std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<File> RecordingSystem::OpenFile(const Text& path, const FileMode& mode) {
  const bool writes = mode.access != FileAccess::Read;
  // A file made new is never reached through a link; any other open
  // follows links to the file they name.
  const Text at = mode.disposition == FileDisposition::CreateNew ? path : inner_.ResolveLinks(path);
  const PathKind before = inner_.Inspect(at).kind;
  if (writes && !Allow()) return nullptr;
  auto file = inner_.OpenFile(path, mode);
  if (!file) return nullptr;
  const std::uint64_t number = inner_.Inspect(at).identity.index;
  if (before == PathKind::Missing) {
    Record(Made(OpKind::CreateFile, PathKey(at), {}, number));
  } else if (mode.disposition == FileDisposition::CreateAlways ||
             mode.disposition == FileDisposition::TruncateExisting) {
    Record(Made(OpKind::Truncate, {}, {}, number, 0));
  }
  return std::make_unique<RecordingFile>(*this, std::move(file), number);
}

bool RecordingSystem::ReplaceAtomically(const Text& source, const Text& target) {
  const bool replaces = inner_.Inspect(target).kind != PathKind::Missing;
  if (!Allow() || !inner_.ReplaceAtomically(source, target)) return false;
  const std::string from = PathKey(source), to = PathKey(target);
  if (platform_.flushesFolderAfterRename) {
    Record(Made(OpKind::Rename, from, to));
    Record(Made(OpKind::FlushFolder, FolderOf(to)));
  } else {
    if (replaces) {
      Op removal = Made(OpKind::Remove, to);
      removal.partOfNext = true;
      Record(removal);
    }
    Op rename = Made(OpKind::Rename, from, to);
    rename.writeThrough = true;
    Record(rename);
  }
  return true;
}

bool RecordingSystem::MoveToNewName(const Text& source, const Text& target) {
  if (!Allow() || !inner_.MoveToNewName(source, target)) return false;
  const std::string to = PathKey(target);
  Op rename = Made(OpKind::Rename, PathKey(source), to);
  if (platform_.flushesFolderAfterRename) {
    Record(rename);
    Record(Made(OpKind::FlushFolder, FolderOf(to)));
  } else {
    rename.writeThrough = true;
    Record(rename);
  }
  return true;
}

bool RecordingSystem::RemoveFile(const Text& path) {
  if (!Allow() || !inner_.RemoveFile(path)) return false;
  Record(Made(OpKind::Remove, PathKey(path)));
  return true;
}

bool RecordingSystem::CreateFolder(const Text& path) {
  if (!Allow() || !inner_.CreateFolder(path)) return false;
  const std::string key = PathKey(path);
  Record(Made(OpKind::CreateFolder, key));
  if (platform_.flushesFolderAfterCreate) Record(Made(OpKind::FlushFolder, FolderOf(key)));
  return true;
}

}  // namespace orvel::power
