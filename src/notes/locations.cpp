#include "notes/locations.h"

#include <vector>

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

bool IsInstalledCopy(System& system, const Text& program) {
  const Text programFolder = PathFolder(program);
  if (programFolder.empty()) return false;
  if (system.Inspect(programFolder + kInstalledMarker).kind == PathKind::File) return true;
  // Program Files is "program files" to Windows as well.
  const Text folder = system.LowerCase(programFolder);
  for (const Text& programs : system.ProgramFolders()) {
    const Text under = system.LowerCase(AsFolderPath(system, programs));
    if (!under.empty() && folder.starts_with(under)) return true;
  }
  return false;
}

// The candidates in order: beside a portable copy, the documents folder,
// the user's data folder. The first one this user may write in (made
// where it is missing) is chosen; a data folder that is there but takes
// nothing (made by an administrator, on a write-protected stick) is
// passed over and named, so that what it holds can still be read. Where
// none takes anything, the first one stays, as before any of this: the
// start then tells the user, and nothing is written.
DataFolders ResolveDataFolder(System& system) {
  const Text program = ProgramPath(system);
  const bool portable = program.find(u"_np") == Text::npos && !IsInstalledCopy(system, program);
  const Text programFolder = PathFolder(program);
  const Text documents = DocumentsFolderPath(system);
  std::vector<Text> bases;
  if (portable) bases.push_back(programFolder);
  if (!documents.empty()) bases.push_back(documents);
  const Text userData = system.UserDataFolder().value_or(Text());
  if (!userData.empty()) bases.push_back(AsFolderPath(system, userData));
  auto dataFolderIn = [&system](const Text& base) {
    Text folder = base + kAppTitle + u"_data";
    folder.push_back(system.PathSeparator());
    return folder;
  };
  DataFolders found;
  for (const Text& base : bases) {
    const Text folder = dataFolderIn(base);
    // A new user's documents folder may not be there yet (nothing made it
    // before the first program that keeps documents): it is made first.
    // A new account may have no ~/.local yet either.
    if (!userData.empty() && base == AsFolderPath(system, userData)) CreateMissingFolder(system, PathFolder(userData));
    if (base != programFolder) CreateMissingFolder(system, base);
    CreateMissingFolder(system, folder);
    if (system.MayWriteIn(folder)) {
      found.folder = folder;
      // An earlier release kept an installed copy's notes beside it when
      // it ran with rights: the user goes on where that left off.
      const Text beside = dataFolderIn(programFolder);
      if (!portable && found.passedOver.empty() && QueryPathSize(system, beside) == kPathIsFolder) {
        found.passedOver = beside;
      }
      return found;
    }
    if (found.passedOver.empty() && QueryPathSize(system, folder) == kPathIsFolder) found.passedOver = folder;
  }
  found.folder = dataFolderIn(portable ? programFolder : documents);
  CreateMissingFolder(system, found.folder);
  if (found.passedOver == found.folder) found.passedOver.clear();
  return found;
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

Text OrvelPrivateFolder(System& system, FolderMaking making) {
  const Text base = system.PrivateDataFolder().value_or(Text());
  if (base.empty()) return {};
  const Text folder = AsFolderPath(system, base) + kAppTitle;
  if (making == FolderMaking::IfMissing) {
    CreateMissingFolder(system, PathFolder(base));
    CreateMissingFolder(system, base);
    CreateMissingFolder(system, folder);
  }
  return AsFolderPath(system, folder);
}

}  // namespace orvel
