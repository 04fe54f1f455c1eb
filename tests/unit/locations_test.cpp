#include "notes/locations.h"

#include <gtest/gtest.h>

#include "files/path_text.h"
#include "platform/fake/fake_system.h"

namespace orvel {
namespace {

TEST(ResolveDataFolder, ChoosesTheBaseFolderAndCreatesTheDataFolder) {
  const struct {
    const char* name;
    const char16_t* program;
    const char16_t* documents;  // nullptr: the platform cannot say
    const char16_t* dataFolder;
  } cases[] = {
      {"program folder", u"C:\\Tools\\Orvel.exe", u"C:\\Users\\u\\Documents", u"C:\\Tools\\Orvel_data\\"},
      {"_np in a folder name", u"C:\\Tools_np\\Orvel.exe", u"C:\\Users\\u\\Documents",
       u"C:\\Users\\u\\Documents\\Orvel_data\\"},
      {"_np in the file name", u"C:\\Tools\\Orvel_np.exe", u"C:\\Users\\u\\Documents\\",
       u"C:\\Users\\u\\Documents\\Orvel_data\\"},
      {"_NP is not _np", u"C:\\Tools\\Orvel_NP.exe", u"C:\\Users\\u\\Documents", u"C:\\Tools\\Orvel_data\\"},
      {"no documents folder", u"C:\\Tools_np\\Orvel.exe", nullptr, u"Orvel_data\\"},
      {"drive root", u"D:\\Orvel.exe", u"C:\\Docs", u"D:\\Orvel_data\\"},
  };
  for (const auto& c : cases) {
    FakeSystem system(u'\\');
    system.SetProgramPath(c.program);
    system.SetDocumentsFolder(c.documents ? std::optional<Text>(c.documents) : std::nullopt);
    for (const char16_t* folder : {u"C:", u"D:", u"C:\\Tools", u"C:\\Tools_np", u"C:\\Users\\u\\Documents"}) {
      system.AddFolder(folder);
    }
    const Text dataFolder = ResolveDataFolder(system).folder;
    EXPECT_EQ(dataFolder, c.dataFolder) << c.name;
    EXPECT_EQ(QueryPathSize(system, dataFolder), kPathIsFolder) << c.name;
  }
}

TEST(ResolveDataFolder, UsesTheSlashWhereThePlatformDoes) {
  FakeSystem system(u'/');
  system.AddFolder(u"/opt/orvel");
  system.SetProgramPath(u"/opt/orvel/orvel");
  EXPECT_EQ(ResolveDataFolder(system).folder, u"/opt/orvel/Orvel_data/");
  system.SetProgramPath(u"/opt/orvel_np/orvel");
  system.SetDocumentsFolder(u"/home/u/Documents");
  system.AddFolder(u"/home/u/Documents");
  EXPECT_EQ(ResolveDataFolder(system).folder, u"/home/u/Documents/Orvel_data/");
}

// A copy that cannot make its data folder beside itself (a read-only
// folder, not marked as installed) keeps its notes in the documents
// folder, unless a data folder it may write in is there already.
TEST(ResolveDataFolder, AProgramFolderThatCannotBeWrittenGivesWayToTheDocumentsFolder) {
  const struct {
    const char* name;
    bool programFolderWritable;
    bool dataFolderBeside;
    bool documentsThere;  // a new user's home may have no Documents yet
    const char16_t* dataFolder;
  } cases[] = {
      {"a portable copy", true, false, true, u"/opt/orvel/Orvel_data/"},
      {"a copy in a read-only folder", false, false, true, u"/home/u/Documents/Orvel_data/"},
      {"a copy in a read-only folder, Documents not made yet", false, false, false, u"/home/u/Documents/Orvel_data/"},
      {"a copy in a read-only folder with a writable data folder beside it", false, true, true, u"/opt/orvel/Orvel_data/"},
  };
  for (const auto& c : cases) {
    FakeSystem system(u'/');
    system.AddFolder(u"/opt/orvel");
    if (c.dataFolderBeside) system.AddFolder(u"/opt/orvel/Orvel_data");
    system.SetReadOnly(u"/opt/orvel", !c.programFolderWritable);
    system.AddFolder(u"/home/u");
    if (c.documentsThere) system.AddFolder(u"/home/u/Documents");
    system.SetDocumentsFolder(u"/home/u/Documents");
    system.SetProgramPath(u"/opt/orvel/orvel");
    const Text dataFolder = ResolveDataFolder(system).folder;
    EXPECT_EQ(dataFolder, c.dataFolder) << c.name;
    EXPECT_EQ(QueryPathSize(system, dataFolder), kPathIsFolder) << c.name;
  }
}

// Where notes go depends on the kind of copy, never on the privileges it
// runs with: a portable copy keeps them beside itself, an installed one
// (the installer's marker beside it, or under the system's program folders)
// in the user's documents folder. A data folder this user may not write in
// is never chosen; it is named, for reading.
TEST(ResolveDataFolder, TheKindOfCopyDecidesAndAFolderThatTakesNothingIsPassedOver) {
  const Text beside = u"C:\\Tools\\Orvel_data\\";
  const Text documents = u"C:\\Users\\u\\Documents\\Orvel_data\\";
  const Text userData = u"C:\\Users\\u\\AppData\\Roaming\\Orvel_data\\";
  const struct {
    const char* name;
    const char16_t* program;
    void (*arrange)(FakeSystem&);
    Text folder;
    Text passedOver;
  } cases[] = {
      {"a portable copy", u"C:\\Tools\\Orvel.exe", [](FakeSystem&) {}, beside, u""},
      {"a copy the installer marked, run by an administrator", u"C:\\Tools\\Orvel.exe",
       [](FakeSystem& s) { s.AddFile(u"C:\\Tools\\Orvel.installed", ""); }, documents, u""},
      {"a copy under the program files folder", u"C:\\Program Files\\Orvel\\orvel.exe",
       [](FakeSystem& s) { s.AddFolder(u"C:\\Program Files\\Orvel"); }, documents, u""},
      {"the program files folder in another case", u"c:\\PROGRAM FILES\\Orvel\\orvel.exe",
       [](FakeSystem& s) { s.AddFolder(u"C:\\Program Files\\Orvel"); }, documents, u""},
      {"a folder that only begins like it", u"C:\\Program Files Portable\\orvel.exe",
       [](FakeSystem& s) { s.AddFolder(u"C:\\Program Files Portable"); }, u"C:\\Program Files Portable\\Orvel_data\\",
       u""},
      {"an installed copy with an administrator's data folder beside it", u"C:\\Program Files\\Orvel\\orvel.exe",
       [](FakeSystem& s) { s.AddFolder(u"C:\\Program Files\\Orvel\\Orvel_data"); }, documents,
       u"C:\\Program Files\\Orvel\\Orvel_data\\"},
      {"a portable copy whose data folder takes nothing", u"C:\\Tools\\Orvel.exe",
       [](FakeSystem& s) {
         s.AddFolder(u"C:\\Tools\\Orvel_data");
         s.SetReadOnly(u"C:\\Tools\\Orvel_data", true);
       },
       documents, beside},
      {"a write-protected stick without a data folder", u"C:\\Tools\\Orvel.exe",
       [](FakeSystem& s) { s.SetReadOnly(u"C:\\Tools", true); }, documents, u""},
      {"no documents folder named", u"C:\\Tools_np\\Orvel.exe",
       [](FakeSystem& s) { s.SetDocumentsFolder(std::nullopt); }, userData, u""},
      {"a documents folder that takes nothing", u"C:\\Program Files\\Orvel\\orvel.exe",
       [](FakeSystem& s) { s.SetReadOnly(u"C:\\Users\\u\\Documents", true); }, userData, u""},
      {"nowhere to write: the first place all the same", u"C:\\Tools\\Orvel.exe",
       [](FakeSystem& s) {
         s.AddFolder(u"C:\\Tools\\Orvel_data");
         for (const char16_t* f : {u"C:\\Tools\\Orvel_data", u"C:\\Users\\u\\Documents", u"C:\\Users\\u\\AppData"}) {
           s.SetReadOnly(f, true);
         }
       },
       beside, u""},
  };
  for (const auto& c : cases) {
    FakeSystem system(u'\\');
    for (const char16_t* folder : {u"C:", u"C:\\Tools", u"C:\\Tools_np", u"C:\\Users\\u\\Documents",
                                   u"C:\\Users\\u\\AppData"}) {
      system.AddFolder(folder);
    }
    system.SetProgramPath(c.program);
    system.SetDocumentsFolder(u"C:\\Users\\u\\Documents");
    system.SetUserDataFolder(u"C:\\Users\\u\\AppData\\Roaming");
    system.SetProgramFolders({u"C:\\Program Files\\", u"C:\\Program Files (x86)\\"});
    c.arrange(system);
    const DataFolders found = ResolveDataFolder(system);
    EXPECT_EQ(found.folder, c.folder) << c.name;
    EXPECT_EQ(found.passedOver, c.passedOver) << c.name;
    EXPECT_EQ(QueryPathSize(system, found.folder), kPathIsFolder) << c.name;
    // Nothing is made beside a copy whose notes go elsewhere.
    const Text besideThis = PathFolder(c.program) + u"Orvel_data";
    if (!c.folder.starts_with(besideThis) && c.passedOver.empty() &&
        std::string(c.name).find("administrator") == std::string::npos) {
      EXPECT_EQ(QueryPathSize(system, besideThis), kPathMissing) << c.name;
    }
  }
}

TEST(ResolveDataFolder, AFileInTheWayOrAMissingParentIsSilent) {
  FakeSystem system(u'\\');
  system.SetProgramPath(u"C:\\Tools\\Orvel.exe");
  system.AddFolder(u"C:\\Tools");
  system.AddFile(u"C:\\Tools\\Orvel_data", "x");
  EXPECT_EQ(ResolveDataFolder(system).folder, u"C:\\Tools\\Orvel_data\\");
  EXPECT_EQ(QueryPathSize(system, u"C:\\Tools\\Orvel_data\\"), 1);  // still the file

  system.SetProgramPath(u"C:\\Gone\\Orvel.exe");
  EXPECT_EQ(ResolveDataFolder(system).folder, u"C:\\Gone\\Orvel_data\\");
  EXPECT_EQ(QueryPathSize(system, u"C:\\Gone\\Orvel_data"), kPathMissing);
}

TEST(NewNoteName, StampsTheDataFolderWithTheLocalTime) {
  FakeSystem system(u'\\');
  system.SetLocalTime({2018, 3, 7, 14, 5, 9});
  const Text name = NewNoteName(system, u"C:\\Tools\\Orvel_data\\");
  EXPECT_EQ(name, u"C:\\Tools\\Orvel_data\\note_20180307_140509.orv");
  EXPECT_EQ(PathFileName(name).size(), 24u);
  EXPECT_EQ(NewNoteName(system, u"C:\\Tools\\Orvel_data\\"), name);  // same second, same name
  system.SetLocalTime({2040, 1, 1, 0, 0, 0});
  EXPECT_EQ(NewNoteName(system, u"D\\"), u"D\\note_00000000_000000.orv");
}

}  // namespace
}  // namespace orvel
