// Paths made full by their names alone, on arbitrary bytes (the bytes of a
// name that are not UTF-8 kept), in both styles: the result is full, holds
// no "." or ".." name, keeps every name's bytes, and making it full again
// changes nothing. The name of a copy of the file (a rescue copy, a kept
// version) always fits the file system's 255 bytes and keeps its stamp.
#include <cstdint>
#include <string>
#include <string_view>

#include "files/path_text.h"
#include "notes/locations.h"
#include "platform/paths.h"

namespace {

using orvel::IsSeparator;

// No name of the path is "." or "..".
bool NoSteps(orvel::TextView path, orvel::PathStyle style) {
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t end = i;
    while (end < path.size() && !IsSeparator(path[end], style)) ++end;
    const orvel::TextView name = path.substr(i, end - i);
    if (name == u"." || name == u"..") return false;
    i = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool windows = (data[0] & 1) != 0;
  // Any bytes, as a POSIX name may be: bytes that are not UTF-8 stand in the
  // text as U+DC80 to U+DCFF and turn back into themselves.
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const orvel::Text path = orvel::NativeBytesToText(bytes);
  if (orvel::TextToNativeBytes(path) != bytes) __builtin_trap();
  orvel::PathBase base{windows ? orvel::PathStyle::Windows : orvel::PathStyle::Posix,
                       windows ? orvel::Text(u"C:\\Users\\u") : orvel::Text(u"/home/u"),
                       {}};
  base.driveFolder = [](char16_t drive) { return drive == u'D' ? orvel::Text(u"D:\\work") : orvel::Text(); };
  const orvel::Text full = orvel::LexicalFullPath(path, base);
  if (path.empty() != full.empty()) __builtin_trap();
  if (full.empty()) return 0;
  const orvel::Text copy =
      orvel::DatedCopyName(u"", orvel::PathFileName(full), u"not saved", {2026, 12, 13, 6, 7, 8}, 1 + data[0] % 3);
  if (orvel::TextToNativeBytes(copy).size() > orvel::kLongestName) __builtin_trap();
  if (copy.find(u" (not saved 2026-12-13 06-07-08)") == orvel::Text::npos) __builtin_trap();
  // The names keep their bytes: the full path is bytes too, and no byte
  // became U+FFFD, which would name a namesake.
  if (orvel::NativeBytesToText(orvel::TextToNativeBytes(full)) != full) __builtin_trap();
  if (full.find(u'\uFFFD') != orvel::Text::npos && path.find(u'\uFFFD') == orvel::Text::npos) __builtin_trap();
  // "\\?\" and "\\.\" paths are taken as they are.
  const bool verbatim = windows && full.size() >= 4 && IsSeparator(full[0], base.style) &&
                        IsSeparator(full[1], base.style) && (full[2] == u'?' || full[2] == u'.') &&
                        IsSeparator(full[3], base.style);
  if (verbatim) return 0;
  if (!windows && full[0] != u'/') __builtin_trap();
  if (windows && !(full.size() >= 3 && full[1] == u':' && full[2] == u'\\') && full.compare(0, 2, u"\\\\") != 0) {
    __builtin_trap();
  }
  // The server and share of a path on a share are names of the root.
  const bool share = windows && full.compare(0, 2, u"\\\\") == 0;
  if (!share && !NoSteps(full, base.style)) __builtin_trap();
  if (orvel::LexicalFullPath(full, base) != full) __builtin_trap();
  return 0;
}
