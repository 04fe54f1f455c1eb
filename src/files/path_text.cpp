#include "files/path_text.h"

#include "platform/paths.h"

namespace orvel {

namespace {

// A path Orvel keeps splits at "\" as well as "/" on every system (the
// Windows style), so that it splits the same wherever it was written.
constexpr PathStyle kStyle = PathStyle::Windows;

}  // namespace

Text PathFolder(TextView path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1], kStyle)) return Text(path.substr(0, i));
  }
  return {};
}

Text PathFileName(TextView path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1], kStyle)) return Text(path.substr(i));
  }
  return Text(path);
}

std::int64_t QueryPathSize(System& system, const Text& path) {
  if (path.empty()) return kPathMissing;
  return system.PathSize(path);
}

Text ProgramPath(System& system) { return system.ProgramPath(); }

Text AsFolderPath(System& system, Text folder) {
  if (!folder.empty() && !IsSeparator(folder.back(), kStyle)) folder.push_back(system.PathSeparator());
  return folder;
}

Text DocumentsFolderPath(System& system) { return AsFolderPath(system, system.DocumentsFolder().value_or(Text{})); }

void CreateMissingFolder(System& system, const Text& path) {
  if (QueryPathSize(system, path) == kPathIsFolder) return;
  Text folder = path;
  while (!folder.empty() && (folder.back() == u' ' || IsSeparator(folder.back(), kStyle))) folder.pop_back();
  system.CreateFolder(folder);
}

}  // namespace orvel
