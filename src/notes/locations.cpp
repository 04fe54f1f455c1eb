#include "notes/locations.h"

#include "core/app_title.h"
#include "core/dates.h"
#include "files/new_file.h"
#include "files/path_text.h"

namespace orvel {

namespace {

// Takes the last character off, a pair of surrogates as one.
void DropLastCharacter(Text& text) {
  text.pop_back();
  if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
}

}  // namespace

// The program's own folder holds the data (a portable copy) unless its path
// says "_np", or it is a folder the user may not write in and holds no data
// folder yet (an installed copy): then the user's documents folder does.
Text ResolveDataFolder(System& system) {
  const Text program = ProgramPath(system);
  const Text programFolder = PathFolder(program);
  const bool installed = QueryPathSize(system, programFolder) == kPathIsFolder &&
                         !system.MayWriteIn(programFolder) &&
                         QueryPathSize(system, programFolder + kAppTitle + u"_data") != kPathIsFolder;
  const bool portable = program.find(u"_np") == Text::npos && !installed;
  const Text base = portable ? programFolder : DocumentsFolderPath(system);
  Text dataFolder = base + kAppTitle + u"_data";
  dataFolder.push_back(system.PathSeparator());
  // A new user's documents folder may not be there yet (nothing made it
  // before the first program that keeps documents): it is made first.
  if (!portable && !base.empty()) CreateMissingFolder(system, base);
  CreateMissingFolder(system, dataFolder);
  return dataFolder;
}

Text DatedCopyName(TextView folder, TextView fileName, TextView words, const LocalDateTime& time, int attempt) {
  const std::size_t dot = fileName.rfind(u'.');
  const bool hasExtension = dot != TextView::npos && dot > 0;
  Text stem(hasExtension ? fileName.substr(0, dot) : fileName);
  Text extension(hasExtension ? fileName.substr(dot) : TextView());
  Text stamp = u" (" + Text(words) + u" " + DecimalText(time.year) + u"-" + TwoDigits(time.month) + u"-" +
               TwoDigits(time.day) + u" " + TwoDigits(time.hour) + u"-" + TwoDigits(time.minute) + u"-" +
               TwoDigits(time.second) + u")";
  if (attempt > 1) stamp += u" (" + DecimalText(attempt) + u")";
  // A name longer than the file system takes could never be made: the
  // stem gives way first, the extension only where it alone is too long;
  // the stamp always stays.
  auto size = [](const Text& part) { return TextToUtf8(part).size(); };
  while (size(stem) + size(stamp) + size(extension) > kLongestName && !stem.empty()) DropLastCharacter(stem);
  while (size(stamp) + size(extension) > kLongestName && !extension.empty()) DropLastCharacter(extension);
  return Text(folder) + stem + stamp + extension;
}

Text NewNoteName(System& system, const Text& dataFolder) {
  const Text stamped = dataFolder + u"note_" + FillDatePattern(u"%yyyy%mm%dd_%hh%ii%ss", CurrentDateValue(system));
  auto nameFor = [&stamped](int attempt) {
    return stamped + (attempt > 1 ? u"_" + DecimalText(attempt) : Text()) + u".orv";
  };
  // Two new notes in one second would otherwise be one file: the name is
  // taken by making the file, never by finding it there.
  Text made = MakeNewFile(system, nameFor, [](File&) { return true; }, NewFileAccess::Default);
  if (!made.empty()) return made;
  // A folder that takes nothing: the first name that is free all the same,
  // whose load then fails as for any note that cannot be made.
  for (int attempt = 1; attempt <= kMostNameAttempts; ++attempt) {
    if (system.Inspect(nameFor(attempt)).kind == PathKind::Missing) return nameFor(attempt);
  }
  return nameFor(1);
}

}  // namespace orvel
