#include "crash_states.h"

#include <algorithm>
#include <random>
#include <sstream>

namespace orvel::power {

namespace {

// The pieces a write may reach the disk in: sectors and pages.
constexpr std::size_t kPieceSizes[] = {512, 4096};

// A part of a write that reached the disk: [from, to) of its bytes.
using Range = std::pair<std::size_t, std::size_t>;
using Variant = std::vector<Range>;  // empty: none of it

bool IsFolderOp(OpKind kind) {
  return kind == OpKind::CreateFile || kind == OpKind::Rename || kind == OpKind::Remove ||
         kind == OpKind::CreateFolder;
}

bool IsMetadata(OpKind kind) { return IsFolderOp(kind) || kind == OpKind::Truncate; }

bool HasEffect(OpKind kind) { return kind != OpKind::FlushFile && kind != OpKind::FlushFolder; }

void Apply(Disk& disk, const Op& op, const Variant& parts) {
  switch (op.kind) {
    case OpKind::CreateFile: {
      const std::string folder = FolderOf(op.path);
      if (!folder.empty() && disk.folders.count(folder) == 0) return;  // its folder did not reach the disk
      disk.names[op.path] = op.file;
      disk.files.try_emplace(op.file);
      return;
    }
    case OpKind::Write: {
      // A file whose name did not reach the disk may hold data all the
      // same (a later rename may give it a name); one that no name leads
      // to is dropped at the end.
      const auto file = disk.files.try_emplace(op.file).first;
      for (const auto& [from, to] : parts) {
        std::string& bytes = file->second;
        const std::size_t at = op.offset + from;
        if (bytes.size() < at + (to - from)) bytes.resize(at + (to - from), '\0');
        bytes.replace(at, to - from, op.bytes, from, to - from);
      }
      return;
    }
    case OpKind::Truncate:
      if (const auto file = disk.files.find(op.file); file != disk.files.end()) file->second.resize(op.offset, '\0');
      return;
    case OpKind::Rename: {
      // The file the name led to when the call was made: a rename moves
      // that file, whether or not the name it came from reached the disk.
      const auto from = disk.names.find(op.path);
      if (from != disk.names.end() && from->second == op.file) disk.names.erase(from);
      disk.names[op.target] = op.file;
      disk.files.try_emplace(op.file);
      return;
    }
    case OpKind::Remove:
      disk.names.erase(op.path);
      return;
    case OpKind::CreateFolder:
      disk.folders.insert(op.path);
      return;
    case OpKind::FlushFile:
    case OpKind::FlushFolder:
      return;
  }
}

// Files that no name leads to are gone.
void DropNamelessFiles(Disk& disk) {
  std::set<std::uint64_t> named;
  for (const auto& [name, file] : disk.names) named.insert(file);
  std::erase_if(disk.files, [&named](const auto& entry) { return named.count(entry.first) == 0; });
}

// Which of the operations before the cut at `cut` a later flush, or their
// own call, put on the disk for certain.
std::vector<bool> Durable(const std::vector<Op>& ops, std::size_t cut) {
  std::vector<bool> durable(cut, false);
  for (std::size_t i = 0; i < cut; ++i) {
    const Op& op = ops[i];
    for (std::size_t j = i + 1; j < cut && !durable[i]; ++j) {
      const Op& later = ops[j];
      if ((op.kind == OpKind::Write || op.kind == OpKind::Truncate) && later.kind == OpKind::FlushFile &&
          later.file == op.file) {
        durable[i] = true;
      }
      if (IsFolderOp(op.kind) && later.kind == OpKind::FlushFolder &&
          (later.path == FolderOf(op.path) || (op.kind == OpKind::Rename && later.path == FolderOf(op.target)))) {
        durable[i] = true;
      }
    }
  }
  // A rename on the disk when its call returned: the file is at its new
  // name there, so what made the name it came from, and the folders it
  // went to, are there too; so is the rest of its own call.
  std::function<void(std::size_t)> settle = [&](std::size_t i) {
    durable[i] = true;
    const Op& op = ops[i];
    if (i > 0 && ops[i - 1].partOfNext) durable[i - 1] = true;
    if (op.kind != OpKind::Rename && op.kind != OpKind::CreateFile && op.kind != OpKind::CreateFolder) return;
    const std::string source = op.kind == OpKind::Rename ? op.path : std::string();
    for (std::size_t j = i; j-- > 0;) {
      const Op& before = ops[j];
      const bool madeSource = !source.empty() && ((before.kind == OpKind::CreateFile && before.path == source) ||
                                                  (before.kind == OpKind::Rename && before.target == source));
      if (madeSource) {
        if (!durable[j]) settle(j);
        break;
      }
    }
    const std::string destination = op.kind == OpKind::Rename ? op.target : op.path;
    for (std::string folder = FolderOf(destination); !folder.empty(); folder = FolderOf(folder)) {
      for (std::size_t j = i; j-- > 0;) {
        if (ops[j].kind == OpKind::CreateFolder && ops[j].path == folder && !durable[j]) settle(j);
      }
    }
  };
  for (std::size_t i = 0; i < cut; ++i) {
    if (ops[i].writeThrough) settle(i);
  }
  return durable;
}

// The ways a write that was not flushed may have reached the disk in
// part: cut short after each piece, from each piece on, without one piece,
// or one piece alone, for pieces of each size.
std::vector<Variant> PartsOf(const Op& write) {
  std::set<Variant> parts;
  const std::size_t size = write.bytes.size();
  for (const std::size_t piece : kPieceSizes) {
    // Boundaries in the file, inside the write.
    std::vector<std::size_t> cuts{0};
    for (std::size_t at = (write.offset / piece + 1) * piece; at < write.offset + size; at += piece) {
      cuts.push_back(at - write.offset);
    }
    cuts.push_back(size);
    const std::size_t pieces = cuts.size() - 1;
    if (pieces < 2) continue;
    for (std::size_t k = 1; k < pieces; ++k) {
      parts.insert({{0, cuts[k]}});                       // cut short
      parts.insert({{cuts[k], size}});                    // only the rest
    }
    for (std::size_t k = 0; k < pieces; ++k) {
      Variant without;
      if (k > 0) without.push_back({0, cuts[k]});
      if (k + 1 < pieces) without.push_back({cuts[k + 1], size});
      parts.insert(without);                              // one piece missing
      parts.insert({{cuts[k], cuts[k + 1]}});             // one piece alone
    }
  }
  return {parts.begin(), parts.end()};
}

Disk Replay(const Recording& recording, std::size_t cut, const std::vector<const Variant*>& chosen) {
  Disk disk = recording.before;
  for (std::size_t i = 0; i < cut; ++i) {
    if (chosen[i]) Apply(disk, recording.ops[i], *chosen[i]);
  }
  DropNamelessFiles(disk);
  return disk;
}

void OrderedStates(const Recording& recording, std::size_t cut, const std::vector<bool>& durable, bool returned,
                   std::set<CrashState>& states) {
  const auto& ops = recording.ops;
  std::vector<std::size_t> metadata;
  std::size_t least = 0;
  for (std::size_t i = 0; i < cut; ++i) {
    if (!IsMetadata(ops[i].kind)) continue;
    metadata.push_back(i);
    if (durable[i]) least = metadata.size();
  }
  // Each file's unflushed writes, in order: how far they got.
  std::map<std::uint64_t, std::vector<std::size_t>> pending;
  for (std::size_t i = 0; i < cut; ++i) {
    if (ops[i].kind == OpKind::Write && !durable[i]) pending[ops[i].file].push_back(i);
  }
  // One choice per file: the first `count` writes whole, then perhaps the
  // next one cut short.
  struct Reach {
    std::size_t count;
    Variant cutShort;
  };
  std::vector<std::pair<std::uint64_t, std::vector<Reach>>> reaches;
  for (const auto& [file, writes] : pending) {
    std::vector<Reach> ways;
    for (std::size_t count = 0; count <= writes.size(); ++count) {
      ways.push_back({count, {}});
      if (count == writes.size()) break;
      for (const Variant& part : PartsOf(ops[writes[count]])) {
        if (part.size() == 1 && part[0].first == 0) ways.push_back({count, part});
      }
    }
    reaches.emplace_back(file, std::move(ways));
  }
  std::vector<Variant> wholes(cut);
  for (std::size_t i = 0; i < cut; ++i) wholes[i] = {{0, ops[i].bytes.size()}};
  const Variant none;  // a folder operation has no parts: it is there or not
  std::vector<std::size_t> pick(reaches.size(), 0);
  for (;;) {
    std::vector<const Variant*> chosen(cut, nullptr);
    for (std::size_t i = 0; i < cut; ++i) {
      if (ops[i].kind == OpKind::Write && durable[i]) chosen[i] = &wholes[i];
    }
    for (std::size_t r = 0; r < reaches.size(); ++r) {
      const auto& writes = pending[reaches[r].first];
      const Reach& reach = reaches[r].second[pick[r]];
      for (std::size_t w = 0; w < reach.count; ++w) chosen[writes[w]] = &wholes[writes[w]];
      if (!reach.cutShort.empty()) chosen[writes[reach.count]] = &reach.cutShort;
    }
    for (std::size_t m = least; m <= metadata.size(); ++m) {
      std::vector<const Variant*> withMetadata = chosen;
      for (std::size_t k = 0; k < m; ++k) withMetadata[metadata[k]] = &none;
      states.insert({Replay(recording, cut, withMetadata), returned});
    }
    std::size_t r = 0;
    while (r < pick.size() && ++pick[r] == reaches[r].second.size()) pick[r++] = 0;
    if (r == pick.size()) break;
  }
}

void WeakStates(const Recording& recording, std::size_t cut, const std::vector<bool>& durable, bool returned,
                std::set<CrashState>& states) {
  const auto& ops = recording.ops;
  std::vector<Variant> wholes(cut);
  for (std::size_t i = 0; i < cut; ++i) wholes[i] = {{0, ops[i].bytes.size()}};
  // The operations that may or may not have reached the disk, each with
  // its ways: not at all, whole, or (a write) in part.
  std::vector<std::size_t> open;
  std::vector<std::vector<Variant>> ways;
  for (std::size_t i = 0; i < cut; ++i) {
    if (!HasEffect(ops[i].kind) || durable[i]) continue;
    open.push_back(i);
    std::vector<Variant> these{Variant{}, wholes[i]};
    if (ops[i].kind == OpKind::Write) {
      for (Variant& part : PartsOf(ops[i])) these.push_back(std::move(part));
    }
    ways.push_back(std::move(these));
  }
  auto state = [&](const std::vector<std::size_t>& pick) {
    std::vector<const Variant*> chosen(cut, nullptr);
    for (std::size_t i = 0; i < cut; ++i) {
      if (HasEffect(ops[i].kind) && durable[i]) chosen[i] = &wholes[i];
    }
    for (std::size_t k = 0; k < open.size(); ++k) {
      if (pick[k] != 0) chosen[open[k]] = &ways[k][pick[k]];
    }
    states.insert({Replay(recording, cut, chosen), returned});
  };
  double combinations = 1;
  for (const auto& these : ways) combinations *= static_cast<double>(these.size());
  std::vector<std::size_t> pick(open.size(), 0);
  if (combinations <= static_cast<double>(kMostChoices)) {
    for (;;) {
      state(pick);
      std::size_t k = 0;
      while (k < pick.size() && ++pick[k] == ways[k].size()) pick[k++] = 0;
      if (k == pick.size()) return;
    }
  }
  // Too many: every single choice against all the others whole and
  // against none of them, every subset of whole operations where there are
  // few enough, then a fixed sample.
  for (const std::size_t others : {std::size_t{0}, std::size_t{1}}) {
    for (std::size_t k = 0; k < open.size(); ++k) {
      std::vector<std::size_t> one(open.size(), others);
      for (std::size_t w = 0; w < ways[k].size(); ++w) {
        one[k] = w;
        state(one);
      }
    }
  }
  if (open.size() < 12) {
    for (std::uint32_t subset = 0; subset < (1u << open.size()); ++subset) {
      for (std::size_t k = 0; k < open.size(); ++k) pick[k] = (subset >> k) & 1u;
      state(pick);
    }
  }
  std::mt19937 random(24);
  for (std::size_t sample = 0; sample < kMostChoices; ++sample) {
    for (std::size_t k = 0; k < open.size(); ++k) pick[k] = random() % ways[k].size();
    state(pick);
  }
}

}  // namespace

const std::string* Disk::At(const std::string& path) const {
  const auto name = names.find(path);
  if (name == names.end()) return nullptr;
  const auto file = files.find(name->second);
  return file == files.end() ? nullptr : &file->second;
}

std::string PathKey(const Text& path) {
  std::string key = TextToUtf8(path);
  std::replace(key.begin(), key.end(), '\\', '/');
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

std::string FolderOf(const std::string& key) {
  const std::size_t cut = key.rfind('/');
  if (cut == std::string::npos) return {};
  return cut == 0 ? "/" : key.substr(0, cut);
}

const char* ModelName(Model model) { return model == Model::Ordered ? "ordered" : "weak"; }

std::set<CrashState> CrashStates(const Recording& recording, Model model) {
  std::set<CrashState> states;
  for (std::size_t cut = 0; cut <= recording.ops.size(); ++cut) {
    const std::vector<bool> durable = Durable(recording.ops, cut);
    const bool returned = cut >= recording.returnedAfter;
    if (model == Model::Ordered) {
      OrderedStates(recording, cut, durable, returned, states);
    } else {
      WeakStates(recording, cut, durable, returned, states);
    }
  }
  return states;
}

Disk TakeDisk(FakeSystem& system) {
  Disk disk;
  for (const Text& path : system.Listing()) {
    if (system.LinkAt(path)) continue;
    const FileStamp stamp = system.Inspect(path);
    if (stamp.kind == PathKind::Folder) {
      disk.folders.insert(PathKey(path));
    } else if (stamp.kind == PathKind::File) {
      disk.names[PathKey(path)] = stamp.identity.index;
      disk.files[stamp.identity.index] = system.FileBytes(path).value_or("");
    }
  }
  return disk;
}

void LayOutDisk(FakeSystem& system, const Disk& disk) {
  for (const std::string& folder : disk.folders) system.AddFolder(Utf8ToText(folder));
  std::map<std::uint64_t, std::string> first;
  for (const auto& [name, file] : disk.names) {
    const auto made = first.find(file);
    if (made == first.end()) {
      system.AddFile(Utf8ToText(name), disk.files.at(file));
      system.SetIdentity(Utf8ToText(name), file);  // a file keeps its number through a restart
      first[file] = name;
    } else {
      system.AddHardLink(Utf8ToText(name), Utf8ToText(made->second));
    }
  }
}

std::string Describe(const Disk& disk) {
  std::ostringstream text;
  for (const auto& [name, file] : disk.names) {
    const std::string& bytes = disk.files.at(file);
    text << "  " << name << " #" << file << " [" << bytes.size() << "] \""
         << (bytes.size() > 60 ? bytes.substr(0, 60) + "..." : bytes) << "\"\n";
  }
  return text.str();
}

}  // namespace orvel::power
