// Paths that come through Qt (qt_paths.h): names Qt decoded as UTF-8 with
// U+FFFD in them are found again by their bytes.
#include "platform/qt/qt_paths.h"

#include <QFile>
#include <QStringList>
#include <dirent.h>

#include "platform/qt/qt_text.h"

namespace orvel::qt {

Text PathOfUrl(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  // A file on another host comes as //host/path, as Qt gives it.
  if (!url.host().isEmpty() && url.host() != QStringLiteral("localhost")) return FromQString(url.toLocalFile());
  const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
  const QByteArray bytes = QByteArray::fromPercentEncoding(encoded);
  return NativeBytesToText(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

namespace {

// The one entry of the folder whose name Qt shows as `shown`.
std::optional<std::string> EntryShownAs(const std::string& folder, const QString& shown) {
  DIR* listing = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (!listing) return std::nullopt;
  std::optional<std::string> found;
  int matches = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (QFile::decodeName(entry->d_name) != shown) continue;
    found = entry->d_name;
    ++matches;
  }
  ::closedir(listing);
  if (matches != 1) return std::nullopt;
  return found;
}

}  // namespace

std::optional<Text> PathOfQtName(const QString& path) {
  if (!path.contains(QChar::ReplacementCharacter)) return FromQString(path);
  if (!path.startsWith(QChar(u'/'))) return std::nullopt;
  std::string native;
  const QStringList names = path.split(QChar(u'/'));
  for (qsizetype i = 1; i < names.size(); ++i) {
    const QString& name = names[i];
    std::string bytes;
    if (name.contains(QChar::ReplacementCharacter)) {
      const std::optional<std::string> entry = EntryShownAs(native, name);
      if (!entry) return std::nullopt;
      bytes = *entry;
    } else {
      bytes = TextToNativeBytes(FromQString(name));
    }
    native += '/' + bytes;
  }
  return NativeBytesToText(native);
}

}  // namespace orvel::qt
