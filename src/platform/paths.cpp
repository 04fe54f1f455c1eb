#include "platform/paths.h"

#include <vector>

namespace orvel {

bool IsSeparator(char16_t c, PathStyle style) { return c == u'/' || (style == PathStyle::Windows && c == u'\\'); }

namespace {

char16_t UpperLetter(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool HasDrive(TextView path) { return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':'; }

// Names after the root, with "." and ".." worked out; ".." at the root
// stays there.
Text JoinNames(Text root, TextView rest, PathStyle style, char16_t separator) {
  std::vector<TextView> names;
  std::size_t i = 0;
  while (i < rest.size()) {
    std::size_t end = i;
    while (end < rest.size() && !IsSeparator(rest[end], style)) ++end;
    const TextView name = rest.substr(i, end - i);
    if (name == u"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != u".") {
      names.push_back(name);
    }
    i = end + 1;
  }
  for (std::size_t n = 0; n < names.size(); ++n) {
    if (n > 0) root.push_back(separator);
    root += names[n];
  }
  if (!names.empty() && !rest.empty() && IsSeparator(rest.back(), style)) root.push_back(separator);
  return root;
}

// The root of a path: "C:\", or "\\server\share\" (separators between
// the server and the share do not count), and where the rest begins.
Text WindowsRoot(TextView path, std::size_t& restAt) {
  constexpr PathStyle kStyle = PathStyle::Windows;
  if (path.size() >= 2 && IsSeparator(path[0], kStyle) && IsSeparator(path[1], kStyle)) {
    std::size_t i = 2;
    while (i < path.size() && !IsSeparator(path[i], kStyle)) ++i;
    Text root = u"\\\\" + Text(path.substr(2, i - 2)) + u"\\";
    while (i < path.size() && IsSeparator(path[i], kStyle)) ++i;
    const std::size_t share = i;
    while (i < path.size() && !IsSeparator(path[i], kStyle)) ++i;
    if (i > share) root += Text(path.substr(share, i - share)) + u"\\";
    restAt = i;
    return root;
  }
  restAt = 3;
  return Text{UpperLetter(path[0]), u':', u'\\'};
}

Text WindowsFullPath(TextView path, const PathBase& base, int depth) {
  constexpr PathStyle kStyle = PathStyle::Windows;
  if (path.size() >= 4 && IsSeparator(path[0], kStyle) && IsSeparator(path[1], kStyle) &&
      (path[2] == u'?' || path[2] == u'.') && IsSeparator(path[3], kStyle)) {
    return Text(path);  // a device or a path that asks to be taken verbatim
  }
  const bool unc = path.size() >= 2 && IsSeparator(path[0], kStyle) && IsSeparator(path[1], kStyle);
  const bool driveRooted = HasDrive(path) && path.size() >= 3 && IsSeparator(path[2], kStyle);
  if (unc || driveRooted) {
    std::size_t restAt = 0;
    const Text root = WindowsRoot(path, restAt);
    return JoinNames(root, restAt < path.size() ? path.substr(restAt) : TextView(), kStyle, u'\\');
  }
  // Relative in some way: counted from a full folder, once.
  if (depth > 0) return Text(path);
  const TextView current = base.currentFolder;
  Text from;
  TextView rest = path;
  if (HasDrive(path)) {
    const char16_t drive = UpperLetter(path[0]);
    rest = path.substr(2);
    if (HasDrive(current) && UpperLetter(current[0]) == drive) {
      from = Text(current);
    } else {
      from = base.driveFolder ? base.driveFolder(drive) : Text();
      if (!HasDrive(from) || UpperLetter(from[0]) != drive) from = Text{drive, u':', u'\\'};
    }
  } else if (!path.empty() && IsSeparator(path[0], kStyle)) {
    // Rooted on the current folder's drive or share.
    std::size_t restAt = 0;
    if (current.size() < 2) return Text(path);
    from = WindowsRoot(current, restAt);
  } else {
    from = Text(current);
  }
  if (from.empty()) return Text(path);
  if (!rest.empty() && !IsSeparator(from.back(), kStyle)) from.push_back(u'\\');
  return WindowsFullPath(from + Text(rest), base, depth + 1);
}

Text PosixFullPath(TextView path, const PathBase& base) {
  constexpr PathStyle kStyle = PathStyle::Posix;
  Text whole;
  if (path.front() == u'/') {
    whole = Text(path);
  } else {
    if (base.currentFolder.empty() || base.currentFolder.front() != u'/') return Text(path);
    whole = base.currentFolder + u"/" + Text(path);
  }
  return JoinNames(u"/", TextView(whole).substr(1), kStyle, u'/');
}

}  // namespace

Text LexicalFullPath(TextView path, const PathBase& base) {
  if (path.empty()) return {};
  return base.style == PathStyle::Windows ? WindowsFullPath(path, base, 0) : PosixFullPath(path, base);
}

}  // namespace orvel
