#include "notes/note_rules.h"

#include "files/path_text.h"

namespace orvel {

namespace {

bool EndsWithOrv(TextView path) { return path.size() >= 4 && path.substr(path.size() - 4) == u".orv"; }

}  // namespace

std::int64_t TextLimit(TextView path) { return EndsWithOrv(path) ? 16384 : 65536; }

bool PaintsDigits(TextView path) {
  return EndsWithOrv(path) || PathFileName(path).size() == 12 || path.find(u"201") != TextView::npos;
}

bool CaretStartsAtEnd(TextView path, char16_t separator) {
  const char16_t folderStart[] = {separator, u'2', u'0', u'1'};
  return path.find(TextView(folderStart, 4)) != TextView::npos;
}

}  // namespace orvel
