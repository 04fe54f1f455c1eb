#include "files/new_file.h"

namespace orvel {

Text MakeNewFile(System& system, const std::function<Text(int)>& nameFor, const std::function<bool(File&)>& fill,
                 NewFileAccess access) {
  const FileMode kNew{FileAccess::ReadWrite, kShareNone, FileDisposition::CreateNew,
                      access == NewFileAccess::OwnerOnly};
  for (int attempt = 1; attempt <= kMostNameAttempts; ++attempt) {
    const Text name = nameFor(attempt);
    if (system.Inspect(name).kind != PathKind::Missing) continue;  // never over anything
    auto file = system.OpenFile(name, kNew);
    if (!file) {
      // Made by someone else in between: the next name. Otherwise the
      // folder takes nothing.
      if (system.Inspect(name).kind != PathKind::Missing) continue;
      return {};
    }
    const bool filled = fill(*file);
    file.reset();
    if (filled) return name;
    system.RemoveFile(name);  // a full disk, say
    return {};
  }
  return {};
}

}  // namespace orvel
