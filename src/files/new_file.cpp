#include "files/new_file.h"

#include "files/path_text.h"

namespace orvel {

Text HashMark(TextView text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char byte : TextToUtf8(Text(text))) hash = (hash ^ byte) * 1099511628211ull;
  Text mark;
  for (int shift = 60; shift >= 0; shift -= 4) mark.push_back(u"0123456789abcdef"[(hash >> shift) & 15]);
  return mark;
}

Text OwnPathBeside(const Text& path, TextView ending) {
  Text name = PathFileName(path);
  auto bytes = [](const Text& part) { return TextToUtf8(part).size(); };
  if (1 + bytes(name) + bytes(Text(ending)) <= kLongestName) return PathFolder(path) + u"." + name + Text(ending);
  const Text mark = u"~" + HashMark(name);
  while (!name.empty() && 1 + bytes(name) + bytes(mark) + bytes(Text(ending)) > kLongestName) {
    name.pop_back();
    if (!name.empty() && name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();  // a whole pair
  }
  return PathFolder(path) + u"." + name + mark + Text(ending);
}

Text TemporaryPath(const Text& path) { return OwnPathBeside(path, u".orvel-save"); }

std::unique_ptr<File> OpenOwnFile(System& system, const Text& temp, bool ownerOnly) {
  const FileMode kNew{FileAccess::ReadWrite, kShareNone, FileDisposition::CreateNew, ownerOnly};
  if (auto file = system.OpenFile(temp, kNew)) return file;
  if (system.Inspect(temp).kind == PathKind::Folder || !system.RemoveFile(temp)) return nullptr;
  return system.OpenFile(temp, kNew);
}

Text MakeNewFile(System& system, const std::function<Text(int)>& nameFor, const std::function<bool(File&)>& fill,
                 NewFileAccess access) {
  for (int attempt = 1; attempt <= kMostNameAttempts; ++attempt) {
    const Text name = nameFor(attempt);
    if (system.Inspect(name).kind != PathKind::Missing) continue;  // never over anything
    const Text temp = TemporaryPath(name);
    auto file = OpenOwnFile(system, temp, access == NewFileAccess::OwnerOnly);
    if (!file) return {};  // the folder takes nothing
    const bool filled = fill(*file) && file->FlushToDisk();
    file.reset();
    if (filled && system.MoveToNewName(temp, name)) return name;
    system.RemoveFile(temp);
    // Made by someone else in between: the next name. Otherwise a full
    // disk, say.
    if (!filled || system.Inspect(name).kind == PathKind::Missing) return {};
  }
  return {};
}

}  // namespace orvel
