#include "recording_system.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>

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
  const std::uint64_t moved = inner_.Inspect(source).identity.index;
  if (!Allow() || !inner_.ReplaceAtomically(source, target)) return false;
  const std::string from = PathKey(source), to = PathKey(target);
  if (platform_.flushesFolderAfterRename) {
    Record(Made(OpKind::Rename, from, to, moved));
    Record(Made(OpKind::FlushFolder, FolderOf(to)));
  } else {
    if (replaces) {
      Op removal = Made(OpKind::Remove, to);
      removal.partOfNext = true;
      Record(removal);
    }
    Op rename = Made(OpKind::Rename, from, to, moved);
    rename.writeThrough = true;
    Record(rename);
  }
  return true;
}

bool RecordingSystem::MoveToNewName(const Text& source, const Text& target) {
  const std::uint64_t moved = inner_.Inspect(source).identity.index;
  if (!Allow() || !inner_.MoveToNewName(source, target)) return false;
  const std::string to = PathKey(target);
  Op rename = Made(OpKind::Rename, PathKey(source), to, moved);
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

std::string OldText() {
  std::string text;
  for (int line = 0; line < 290; ++line) {
    char row[20];
    std::snprintf(row, sizeof row, "old words %04d\r\n", line);
    text += row;
  }
  return text;
}

std::vector<std::string> SequenceLines(const Disk& before, const std::vector<Op>& ops, const Roles& roles) {
  Roles longestFirst = roles;
  std::sort(longestFirst.begin(), longestFirst.end(),
            [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  const std::regex date(R"(\d{4}-\d{2}-\d{2} \d{2}-\d{2}-\d{2})");
  auto name = [&](const std::string& key) {
    std::string shown = key;
    for (const auto& [path, role] : longestFirst) {
      if (key == path || (key.size() > path.size() && key.starts_with(path) && key[path.size()] == '/')) {
        shown = role + key.substr(path.size());
        break;
      }
    }
    return std::regex_replace(shown, date, "DATE");
  };
  std::map<std::uint64_t, std::string> files;  // where each file is
  for (const auto& [path, file] : before.names) files[file] = path;
  std::vector<std::string> lines;
  auto add = [&lines](std::string line) {
    if (line.starts_with("write ") && !lines.empty() && lines.back() == line) return;
    lines.push_back(std::move(line));
  };
  for (const Op& op : ops) {
    switch (op.kind) {
      case OpKind::CreateFile:
        files[op.file] = op.path;
        add("create " + name(op.path));
        break;
      case OpKind::Write: add("write " + name(files[op.file])); break;
      case OpKind::Truncate: add("truncate " + name(files[op.file])); break;
      case OpKind::FlushFile: add("flush " + name(files[op.file])); break;
      case OpKind::Rename:
        files[op.file] = op.target;
        add("rename " + name(op.path) + " " + name(op.target));
        break;
      case OpKind::Remove:
        if (!op.partOfNext) add("remove " + name(op.path));
        break;
      case OpKind::CreateFolder: add("mkdir " + name(op.path)); break;
      case OpKind::FlushFolder: add("flush-folder " + name(op.path)); break;
    }
  }
  return lines;
}

}  // namespace orvel::power
