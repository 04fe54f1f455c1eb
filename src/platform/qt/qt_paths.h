// Paths that come through Qt, as the system's path text has them. A file
// name on Linux is any bytes; Qt decodes names as UTF-8 and puts U+FFFD for
// bytes that are not, which names another file (a namesake). Orvel's path
// text keeps such bytes (NativeBytesToText), so these find them again.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "platform/text.h"

namespace orvel::qt {

// The path of a local file's URL, its bytes as the URL has them
// percent-encoded. Empty for a URL that names no local file.
Text PathOfUrl(const QUrl& url);

// A full path as Qt gives it (the open dialog): each name Qt could not
// decode is looked up in its folder as the one entry whose bytes Qt decodes
// to it. Nothing when there is no such entry or more than one.
std::optional<Text> PathOfQtName(const QString& path);

}  // namespace orvel::qt
