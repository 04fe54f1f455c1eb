// One suite of file and folder assertions, held against the in-memory
// system and the real one of the platform the tests were built for (under
// Wine for the Windows build, where sharing modes are real).
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/dates.h"
#include "files/path_text.h"
#include "files/safe_replace.h"
#include "platform/forwarding_system.h"
#include "notes/note_load.h"
#include "notes/note_save.h"
#include "save_and_wait.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_toolkit.h"
#include "ui/main_window.h"
#include "platform/system.h"
#include "settings/settings_store.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvel {
namespace {

#ifdef _WIN32
constexpr char16_t kSeparator = u'\\';
#else
constexpr char16_t kSeparator = u'/';
#endif

constexpr FileMode kReadWriteShareRead{FileAccess::ReadWrite, kShareRead, FileDisposition::OpenExisting};
constexpr FileMode kCreate{FileAccess::ReadWrite, kShareRead, FileDisposition::CreateAlways};
constexpr FileMode kReadShareRead{FileAccess::Read, kShareRead, FileDisposition::OpenExisting};
constexpr FileMode kReadShareAll{FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting};

// A folder of its own for each test, and a way to write-protect a file.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual System& system() = 0;
  virtual Text root() = 0;
  virtual void WriteProtect(const Text& path, bool on) = 0;
  // A symbolic link, or false where this system cannot make one here.
  virtual bool MakeLink(const Text& path, const Text& target) = 0;
  // A named pipe, or false where this system has none.
  virtual bool MakePipe(const Text& path) = 0;
  // Makes the folder the process's current one (until the test ends).
  virtual void EnterFolder(const Text& path) = 0;
};

class FakeBackend final : public Backend {
 public:
  FakeBackend() : system_(kSeparator) { system_.AddFolder(root()); }
  System& system() override { return system_; }
  Text root() override { return kSeparator == u'/' ? Text(u"/work") : Text(u"C:\\work"); }
  void WriteProtect(const Text& path, bool on) override { system_.SetReadOnly(path, on); }
  bool MakeLink(const Text& path, const Text& target) override {
    system_.AddLink(path, target);
    return true;
  }
  bool MakePipe(const Text& path) override {
    system_.AddSpecial(path);
    return true;
  }
  void EnterFolder(const Text& path) override { system_.SetCurrentFolder(path); }

 private:
  FakeSystem system_;
};

class PlatformBackend final : public Backend {
 public:
  PlatformBackend() : system_(MakePlatformSystem()) {
    std::mt19937_64 random(std::random_device{}() ^
                           static_cast<unsigned long long>(
                               std::chrono::steady_clock::now().time_since_epoch().count()));
    folder_ = std::filesystem::temp_directory_path() / ("orvel-contract-" + std::to_string(random()));
    std::filesystem::create_directories(folder_);
  }
  ~PlatformBackend() override {
    for (const Text& path : protected_) WriteProtect(path, false);
    std::error_code ignored;
    if (!entered_.empty()) std::filesystem::current_path(entered_, ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  System& system() override { return *system_; }
  Text root() override { return folder_.u16string(); }
  void WriteProtect(const Text& path, bool on) override {
#ifdef _WIN32
    const std::wstring wide(path.begin(), path.end());
    SetFileAttributesW(wide.c_str(), on ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
#else
    chmod(TextToUtf8(path).c_str(), on ? 0444 : 0644);
#endif
    if (on) protected_.push_back(path);
  }
  bool MakeLink(const Text& path, const Text& target) override {
#ifdef _WIN32
    const std::wstring from(path.begin(), path.end()), to(target.begin(), target.end());
    // Some Wine versions say yes and make nothing.
    return CreateSymbolicLinkW(from.c_str(), to.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 &&
           GetFileAttributesW(from.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    return symlink(TextToUtf8(target).c_str(), TextToUtf8(path).c_str()) == 0;
#endif
  }
  bool MakePipe(const Text& path) override {
#ifdef _WIN32
    (void)path;
    return false;
#else
    return mkfifo(TextToUtf8(path).c_str(), 0644) == 0;
#endif
  }
  void EnterFolder(const Text& path) override {
    if (entered_.empty()) entered_ = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(path));
  }

 private:
  std::unique_ptr<System> system_;
  std::filesystem::path folder_;
  std::filesystem::path entered_;  // the current folder before the test entered one
  std::vector<Text> protected_;
};

class SystemContract : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (std::string(GetParam()) == "fake") {
      backend_ = std::make_unique<FakeBackend>();
    } else {
      backend_ = std::make_unique<PlatformBackend>();
    }
  }
  System& system() { return backend_->system(); }
  Text Path(const char16_t* name) { return backend_->root() + kSeparator + name; }

  void Put(const Text& path, std::string_view bytes) {
    auto file = system().OpenFile(path, kCreate);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write(bytes));
  }
  std::string Get(const Text& path) {
    auto file = system().OpenFile(path, kReadShareAll);
    if (!file) return "<cannot open>";
    std::string bytes;
    file->ReadToEnd(bytes);
    return bytes;
  }

  std::unique_ptr<Backend> backend_;
};

TEST_P(SystemContract, DispositionsCreateOpenAndEmpty) {
  const Text path = Path(u"a.txt");
  EXPECT_EQ(system().OpenFile(path, kReadWriteShareRead), nullptr);
  EXPECT_EQ(system().OpenFile(path, {FileAccess::Write, kShareRead, FileDisposition::TruncateExisting}),
            nullptr);
  EXPECT_EQ(system().PathSize(path), kPathMissing);  // failed opens create nothing

  {
    auto file = system().OpenFile(path, {FileAccess::ReadWrite, kShareRead, FileDisposition::OpenAlways});
    ASSERT_TRUE(file);
    EXPECT_EQ(system().PathSize(path), 0);
    EXPECT_TRUE(file->Write("hello world"));
  }
  EXPECT_EQ(system().PathSize(path), 11);
  EXPECT_EQ(Get(path), "hello world");

  {
    auto file = system().OpenFile(path, {FileAccess::ReadWrite, kShareRead, FileDisposition::OpenAlways});
    ASSERT_TRUE(file);
    std::string bytes;
    EXPECT_TRUE(file->ReadToEnd(bytes));
    EXPECT_EQ(bytes, "hello world");  // an existing file is opened as it is
    EXPECT_TRUE(file->Rewind());
    EXPECT_TRUE(file->Write("bye"));
    EXPECT_TRUE(file->TruncateHere());
    EXPECT_TRUE(file->FlushToDisk());
  }
  EXPECT_EQ(Get(path), "bye");

  system().OpenFile(path, kCreate);
  EXPECT_EQ(system().PathSize(path), 0);
  Put(path, "again");
  system().OpenFile(path, {FileAccess::Write, kShareRead, FileDisposition::TruncateExisting});
  EXPECT_EQ(system().PathSize(path), 0);
}

TEST_P(SystemContract, SharingModesDecideWhoMayOpenMeanwhile) {
  const Text path = Path(u"Orvel.ini");
  Put(path, "r = 1\r\n");
  auto holder = system().OpenFile(path, kReadWriteShareRead);
  ASSERT_TRUE(holder);
  EXPECT_EQ(system().OpenFile(path, kReadWriteShareRead), nullptr);
  EXPECT_EQ(system().OpenFile(path, kReadShareRead), nullptr);  // the holder writes
  EXPECT_NE(system().OpenFile(path, kReadShareAll), nullptr);
  // A refused open that would empty the file leaves it whole.
  EXPECT_EQ(system().OpenFile(path, kCreate), nullptr);
  EXPECT_EQ(system().OpenFile(path, {FileAccess::Write, kShareRead, FileDisposition::TruncateExisting}),
            nullptr);
  EXPECT_EQ(Get(path), "r = 1\r\n");

  // A reader that shares only reading keeps writers out.
  holder.reset();
  auto reader = system().OpenFile(path, kReadShareRead);
  ASSERT_TRUE(reader);
  EXPECT_EQ(system().OpenFile(path, kReadWriteShareRead), nullptr);
  EXPECT_NE(system().OpenFile(path, kReadShareRead), nullptr);
  reader.reset();
  EXPECT_NE(system().OpenFile(path, kReadWriteShareRead), nullptr);
}

TEST_P(SystemContract, AWriteProtectedFileOpensForReadingOnly) {
  const Text path = Path(u"locked.txt");
  Put(path, "keep");
  backend_->WriteProtect(path, true);
  EXPECT_EQ(system().OpenFile(path, kReadWriteShareRead), nullptr);
  EXPECT_EQ(system().OpenFile(path, kCreate), nullptr);
  EXPECT_EQ(system().OpenFile(path, {FileAccess::Write, kShareRead, FileDisposition::TruncateExisting}),
            nullptr);
  EXPECT_NE(system().OpenFile(path, kReadShareRead), nullptr);
  EXPECT_EQ(Get(path), "keep");
}

TEST_P(SystemContract, PathSizeTellsFilesFoldersAndNothing) {
  const Text folder = Path(u"sub");
  EXPECT_EQ(system().PathSize(folder), kPathMissing);
  EXPECT_TRUE(system().CreateFolder(folder));
  EXPECT_FALSE(system().CreateFolder(folder));  // already there
  EXPECT_FALSE(system().CreateFolder(Path(u"no") + kSeparator + u"deeper"));  // one level only
  EXPECT_EQ(system().PathSize(folder), kPathIsFolder);
  EXPECT_EQ(system().PathSize(folder + kSeparator), kPathIsFolder);
  EXPECT_EQ(system().PathSize(folder + kSeparator + kSeparator), kPathIsFolder);
  EXPECT_EQ(system().PathSize(folder + u"/"), kPathIsFolder);
  EXPECT_EQ(system().PathSize(u""), kPathMissing);

  const Text file = folder + kSeparator + u"n.orv";
  Put(file, std::string(16385, 'x'));
  EXPECT_EQ(system().PathSize(file), 16385);
  EXPECT_EQ(QueryPathSize(system(), file), 16385);
  EXPECT_EQ(system().OpenFile(folder, kReadShareAll), nullptr);  // a folder is no file
  EXPECT_EQ(system().OpenFile(folder, {FileAccess::ReadWrite, kShareRead, FileDisposition::OpenAlways}),
            nullptr);
}

TEST_P(SystemContract, MayWriteInTellsAFolderThatTakesNewFiles) {
  const Text folder = Path(u"writable");
  ASSERT_TRUE(system().CreateFolder(folder));
  const Text file = folder + kSeparator + u"n.txt";
  Put(file, "x");
  EXPECT_TRUE(system().MayWriteIn(folder));
  EXPECT_TRUE(system().MayWriteIn(folder + kSeparator));
  EXPECT_FALSE(system().MayWriteIn(Path(u"missing")));
  EXPECT_FALSE(system().MayWriteIn(file)) << "a file is no folder";
  EXPECT_EQ(Get(file), "x") << "asking leaves the folder as it was";
  EXPECT_EQ(system().PathSize(folder + kSeparator + u".orvel-write-test"), kPathMissing);
}

TEST_P(SystemContract, ReplaceAtomicallyPutsTheNewFileInPlaceInOneStep) {
  const Text note = Path(u"note.orv");
  const Text temp = Path(u"note.orv.tmp");
  Put(temp, "first");
  EXPECT_TRUE(system().ReplaceAtomically(temp, note));  // no note yet
  EXPECT_EQ(Get(note), "first");
  EXPECT_EQ(system().PathSize(temp), kPathMissing);

  Put(temp, "second, longer");
  EXPECT_TRUE(system().ReplaceAtomically(temp, note));
  EXPECT_EQ(Get(note), "second, longer");
  EXPECT_EQ(system().PathSize(temp), kPathMissing);

  EXPECT_FALSE(system().ReplaceAtomically(Path(u"missing.tmp"), note));
  EXPECT_EQ(Get(note), "second, longer");

  Put(temp, "third");
  backend_->WriteProtect(note, true);
  EXPECT_FALSE(system().ReplaceAtomically(temp, note));
  EXPECT_EQ(Get(note), "second, longer");
  backend_->WriteProtect(note, false);

  EXPECT_TRUE(system().RemoveFile(temp));
  EXPECT_FALSE(system().RemoveFile(temp));
  EXPECT_EQ(system().PathSize(temp), kPathMissing);
}

// A file made whole under a temporary name gets its own name only where
// nothing has it: never over a file, a folder or a link someone put there.
TEST_P(SystemContract, MoveToNewNameNeverReplacesAnything) {
  const Text temp = Path(u".copy.txt.tmp");
  const Text copy = Path(u"copy.txt");
  Put(temp, "the words");
  EXPECT_TRUE(system().MoveToNewName(temp, copy));
  EXPECT_EQ(Get(copy), "the words");
  EXPECT_EQ(system().PathSize(temp), kPathMissing);

  Put(temp, "other words");
  EXPECT_FALSE(system().MoveToNewName(temp, copy)) << "a file is there";
  EXPECT_EQ(Get(copy), "the words");
  EXPECT_EQ(Get(temp), "other words");
  ASSERT_TRUE(system().CreateFolder(Path(u"folder")));
  EXPECT_FALSE(system().MoveToNewName(temp, Path(u"folder"))) << "a folder is there";
  const Text victim = Path(u"victim.txt");
  Put(victim, "keep");
  const Text planted = Path(u"planted.txt");
  if (backend_->MakeLink(planted, victim)) {
    EXPECT_FALSE(system().MoveToNewName(temp, planted)) << "a link is there";
    EXPECT_EQ(Get(victim), "keep");
  }
  EXPECT_FALSE(system().MoveToNewName(Path(u"missing.tmp"), Path(u"new.txt")));
  EXPECT_EQ(system().PathSize(Path(u"new.txt")), kPathMissing);
}

TEST_P(SystemContract, FolderEntriesNameWhatAFolderHolds) {
  const Text folder = Path(u"listed");
  EXPECT_TRUE(system().FolderEntries(folder).empty()) << "not there yet";
  ASSERT_TRUE(system().CreateFolder(folder));
  EXPECT_TRUE(system().FolderEntries(folder).empty());
  Put(folder + kSeparator + u".hidden.orvel-save", "x");
  Put(folder + kSeparator + u"caf\u00E9 \u0436.txt", "y");
  ASSERT_TRUE(system().CreateFolder(folder + kSeparator + u"inner"));
  std::vector<Text> names = system().FolderEntries(folder);
  std::sort(names.begin(), names.end());
  const std::vector<Text> expected{u".hidden.orvel-save", u"caf\u00E9 \u0436.txt", u"inner"};
  EXPECT_EQ(names, expected);
  // With a separator at its end alike.
  EXPECT_EQ(system().FolderEntries(folder + kSeparator).size(), 3u);
}

TEST_P(SystemContract, ANewFileIsMadeOnlyWhereNothingIsThere) {
  constexpr FileMode kNew{FileAccess::ReadWrite, kShareNone, FileDisposition::CreateNew};
  const Text path = Path(u"fresh.tmp");
  {
    auto file = system().OpenFile(path, kNew);
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->Write("mine"));
  }
  EXPECT_EQ(system().OpenFile(path, kNew), nullptr);
  EXPECT_EQ(Get(path), "mine") << "a refused new file leaves the old one as it was";
  // A link in the place of a new file is never followed.
  const Text victim = Path(u"victim.txt");
  Put(victim, "keep");
  const Text planted = Path(u"planted.tmp");
  if (backend_->MakeLink(planted, victim)) {
    EXPECT_EQ(system().OpenFile(planted, kNew), nullptr);
    EXPECT_TRUE(system().RemoveFile(planted)) << "the link goes";
    EXPECT_EQ(Get(victim), "keep") << "and never what it names";
  }
}

TEST_P(SystemContract, ReadsStopWhereAskedAndGoOnFromThere) {
  const Text path = Path(u"six.txt");
  Put(path, "abcdef");
  auto file = system().OpenFile(path, kReadShareAll);
  ASSERT_TRUE(file);
  std::string bytes;
  EXPECT_TRUE(file->Read(4, bytes));
  EXPECT_EQ(bytes, "abcd");
  EXPECT_TRUE(file->Read(100, bytes));
  EXPECT_EQ(bytes, "abcdef");
  EXPECT_TRUE(file->Read(100, bytes));
  EXPECT_EQ(bytes, "abcdef") << "at the end nothing more";
}

TEST_P(SystemContract, InspectTellsWhatAPathIsAndWhenItsFileChanged) {
  const Text path = Path(u"stamped.txt");
  EXPECT_EQ(system().Inspect(path).kind, PathKind::Missing);
  EXPECT_EQ(system().Inspect(backend_->root()).kind, PathKind::Folder);
  Put(path, "one");
  const FileStamp first = system().Inspect(path);
  EXPECT_EQ(first.kind, PathKind::File);
  EXPECT_EQ(first.size, 3);
  EXPECT_EQ(system().Inspect(path), first) << "nothing written, nothing changed";
  Put(path, "three");
  EXPECT_NE(system().Inspect(path), first);
  EXPECT_EQ(system().Inspect(path).size, 5);
}

// Another file put in a file's place has another identity, whatever its
// size and time; the same file written again keeps its identity.
TEST_P(SystemContract, AFilePutInAnotherOnesPlaceHasAnIdentityOfItsOwn) {
  const Text path = Path(u"note.txt"), other = Path(u"other.txt");
  Put(path, "one");
  const FileIdentity first = system().Inspect(path).identity;
  EXPECT_NE(first, FileIdentity{});
  Put(path, "two");
  EXPECT_EQ(system().Inspect(path).identity, first) << "written in place";
  Put(other, "six");
  EXPECT_NE(system().Inspect(other).identity, first);
  ASSERT_TRUE(system().ReplaceAtomically(other, path));
  EXPECT_NE(system().Inspect(path).identity, first) << "another file in its place";
  EXPECT_EQ(system().Inspect(Path(u"gone.txt")).identity, FileIdentity{});
}

TEST_P(SystemContract, LinksLeadToTheFileTheyName) {
  const Text target = Path(u"real.txt");
  Put(target, "real");
  const Text link = Path(u"link.txt");
  if (!backend_->MakeLink(link, target)) GTEST_SKIP() << "no symbolic links here";
  EXPECT_EQ(system().ResolveLinks(link), target);
  EXPECT_EQ(system().ResolveLinks(target), target) << "a file is its own target";
  EXPECT_EQ(system().Inspect(link).size, 4) << "inspecting follows the link";
  const Text chain = Path(u"chain.txt");
  ASSERT_TRUE(backend_->MakeLink(chain, link));
  EXPECT_EQ(system().ResolveLinks(chain), target);
  // A link is not replaced: its target is what a save writes.
  const Text temp = Path(u"link.tmp");
  Put(temp, "new");
  EXPECT_FALSE(system().ReplaceAtomically(temp, link));
  EXPECT_EQ(Get(target), "real");
}

TEST_P(SystemContract, APipeIsNoFileAndNothingWaitsForIt) {
  const Text pipe = Path(u"pipe");
  if (!backend_->MakePipe(pipe)) GTEST_SKIP() << "no named pipes here";
  EXPECT_EQ(system().Inspect(pipe).kind, PathKind::Special);
  EXPECT_EQ(system().PathSize(pipe), kPathIsSpecial);
  // Nobody writes to the pipe: an open that waited would never return.
  EXPECT_EQ(system().OpenFile(pipe, kReadShareAll), nullptr);
  EXPECT_EQ(system().OpenFile(pipe, {FileAccess::ReadWrite, kShareRead, FileDisposition::OpenAlways}), nullptr);
  const Text temp = Path(u"pipe.tmp");
  Put(temp, "text");
  EXPECT_FALSE(system().ReplaceAtomically(temp, pipe));
  EXPECT_EQ(system().Inspect(pipe).kind, PathKind::Special) << "the pipe is still a pipe";
}

TEST_P(SystemContract, NamesBeyondTheAsciiRangeWork) {
  const Text path = Path(u"\u00E9t\u00E9 \u2713 \u041F.txt");
  Put(path, "x");
  EXPECT_EQ(system().PathSize(path), 1);
}

// A note file in each encoding a note may be in, loaded and saved by the
// program through this system's files: a character typed at the start, in
// the middle (after the first line break) and at the end is written in the
// file's encoding, and every other byte stays as it was.
TEST_P(SystemContract, ANoteInEveryEncodingKeepsItsBytesAroundAnEdit) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    std::string bytes;
    int middle;  // an editor position, a line break counting once
    std::string atStart, inMiddle, atEnd;  // the bytes saved after "é" was typed there
  } cases[] = {
      {"UTF-8", "a\nb", 2, "\xC3\xA9" "a\nb", "a\n\xC3\xA9" "b", "a\nb\xC3\xA9"},
      {"UTF-8 with the mark", "\xEF\xBB\xBF" "a\r\nb", 2, "\xEF\xBB\xBF\xC3\xA9" "a\r\nb",
       "\xEF\xBB\xBF" "a\r\n\xC3\xA9" "b", "\xEF\xBB\xBF" "a\r\nb\xC3\xA9"},
      {"the UTF-8 mark followed by nothing", "\xEF\xBB\xBF", 0, "\xEF\xBB\xBF\xC3\xA9", "\xEF\xBB\xBF\xC3\xA9",
       "\xEF\xBB\xBF\xC3\xA9"},
      {"UTF-16 LE with the mark", "\xFF\xFE" "a\0\n\0b\0"s, 2, "\xFF\xFE\xE9\0" "a\0\n\0b\0"s,
       "\xFF\xFE" "a\0\n\0\xE9\0" "b\0"s, "\xFF\xFE" "a\0\n\0b\0\xE9\0"s},
      {"the UTF-16 LE mark followed by nothing", "\xFF\xFE", 0, "\xFF\xFE\xE9\0"s, "\xFF\xFE\xE9\0"s,
       "\xFF\xFE\xE9\0"s},
      {"UTF-16 BE with the mark", "\xFE\xFF\0a\0\r\0\n\0b"s, 2, "\xFE\xFF\0\xE9\0a\0\r\0\n\0b"s,
       "\xFE\xFF\0a\0\r\0\n\0\xE9\0b"s, "\xFE\xFF\0a\0\r\0\n\0b\0\xE9"s},
      {"the UTF-16 BE mark followed by nothing", "\xFE\xFF", 0, "\xFE\xFF\0\xE9"s, "\xFE\xFF\0\xE9"s,
       "\xFE\xFF\0\xE9"s},
      {"UTF-16 LE without a mark", "a\0\r\0b\0"s, 2, "\xE9\0" "a\0\r\0b\0"s, "a\0\r\0\xE9\0" "b\0"s,
       "a\0\r\0b\0\xE9\0"s},
      {"UTF-16 BE without a mark", "\0a\0\n\0b"s, 2, "\0\xE9\0a\0\n\0b"s, "\0a\0\n\0\xE9\0b"s,
       "\0a\0\n\0b\0\xE9"s},
      {"Windows-1252", "caf\xE9\r\n\x80 5 \x96 x", 5, "\xE9" "caf\xE9\r\n\x80 5 \x96 x",
       "caf\xE9\r\n\xE9\x80 5 \x96 x", "caf\xE9\r\n\x80 5 \x96 x\xE9"},
      {"the bytes Windows-1252 leaves undefined", "\x81\x8D\n\x8F\x90\x9D", 3, "\xE9\x81\x8D\n\x8F\x90\x9D",
       "\x81\x8D\n\xE9\x8F\x90\x9D", "\x81\x8D\n\x8F\x90\x9D\xE9"},
  };
  // The program reads 8-bit files in the system's charset; Windows-1252's
  // rows need a system that gives that one.
  const bool windows1252 = system().LegacyCharset().Decode("\x80\x81") == Text(u"\u20AC\u0081");
  for (const auto& c : cases) {
    if (std::string(c.name).find("Windows-1252") != std::string::npos && !windows1252) continue;
    for (const auto& [at, saved] : {std::pair{0, c.atStart}, std::pair{c.middle, c.inMiddle}, std::pair{-1, c.atEnd}}) {
      const Text path = Path(u"note.ini");
      Put(path, c.bytes);
      FakeSystem clock;
      FakeToolkit toolkit(clock);
      ProgramState state(toolkit, system());
      BuildMainWindow(state, 0, 0, 400, 300);
      state.notePath = path;
      ASSERT_EQ(LoadNote(state), LoadResult::Loaded) << c.name;
      const int place = at >= 0 ? at : 1 << 20;  // past the end: the end
      toolkit.Select(place, place);
      toolkit.Type(u"\u00E9");
      state.marked = true;
      ASSERT_TRUE(SaveAndWait(state)) << c.name;
      EXPECT_EQ(Get(path), saved) << c.name << ", typed at " << at;
    }
  }
}

// The settings store's two hard cases, on every system.
TEST_P(SystemContract, SettingsOfASecondInstanceAreNotWrittenWhileTheFirstHoldsTheFile) {
  const Text path = Path(u"Orvel.ini");
  Put(path, "\xEF\xBB\xBF\r\nr = 1\r\n");
  SettingsStore first, second;
  EXPECT_TRUE(OpenSettings(first, system(), path));
  EXPECT_FALSE(first.readOnly);
  EXPECT_TRUE(OpenSettings(second, system(), path));
  EXPECT_TRUE(second.readOnly);
  WriteSettingText(first, u"r", u"2");
  WriteSettingText(second, u"r", u"9");
  FlushSettings(second, system());
  EXPECT_EQ(Get(path), "\xEF\xBB\xBF\r\nr = 1\r\n");
  FlushSettings(first, system());
  EXPECT_EQ(Get(path), "\xEF\xBB\xBF\r\nr = 2\r\n");
}

TEST_P(SystemContract, SettingsInAWriteProtectedFileAreReadAndNeverWritten) {
  const Text path = Path(u"Orvel.ini");
  Put(path, "x = 3\r\n");
  backend_->WriteProtect(path, true);
  SettingsStore store;
  EXPECT_TRUE(OpenSettings(store, system(), path));
  EXPECT_TRUE(store.readOnly);
  EXPECT_EQ(ReadSettingInteger(store, u"x", 685), 3);
  WriteSettingInteger(store, u"x", 4);
  FlushSettings(store, system());
  EXPECT_EQ(Get(path), "x = 3\r\n");
}

// A relative path names one file from any folder: made full from the
// current folder, "." and ".." taken out.
TEST_P(SystemContract, FullPathCountsFromTheCurrentFolder) {
  const Text root = backend_->root();
  const Text sub = Path(u"sub");
  ASSERT_TRUE(system().CreateFolder(sub));
  backend_->EnterFolder(sub);
  const Text s(1, kSeparator);
  const Text cases[][2] = {
      {u"n.txt", sub + s + u"n.txt"},
      {u"." + s + u"n.txt", sub + s + u"n.txt"},
      {u".." + s + u"n.txt", root + s + u"n.txt"},
      {u".." + s + u".." + s + PathFileName(root) + s + u"sub" + s + u".." + s + u"n.txt", root + s + u"n.txt"},
      {sub + s + u"." + s + u"n.txt", sub + s + u"n.txt"},
      {root + s + u"n.txt", root + s + u"n.txt"},
      {u"-platform", sub + s + u"-platform"},
#ifdef _WIN32
      // Drive-relative: the current folder counts on its own drive.
      {root.substr(0, 2) + u"n.txt", sub + s + u"n.txt"},
#endif
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(system().FullPath(c[0]), c[1]) << TextToUtf8(c[0]);
}

INSTANTIATE_TEST_SUITE_P(EverySystem, SystemContract, ::testing::Values("fake", "platform"),
                         [](const auto& param) { return std::string(param.param); });

// What only the real platform can answer.
TEST(PlatformSystem, KnowsItsProgramFoldersAndClocks) {
  auto system = MakePlatformSystem();
  const Text program = ProgramPath(*system);
  EXPECT_NE(program.find(u"contract_system"), Text::npos) << TextToUtf8(program);
  EXPECT_GT(system->PathSize(program), 0);
  EXPECT_EQ(system->PathSeparator(), kSeparator);

  const Text documents = DocumentsFolderPath(*system);
  if (!documents.empty()) {
    EXPECT_TRUE(documents.back() == u'\\' || documents.back() == u'/') << TextToUtf8(documents);
  }

  // Where an installed copy lives, each an existing folder, with its
  // separator; a test program in a build folder lies under none of them.
  const std::vector<Text> programFolders = system->ProgramFolders();
  EXPECT_FALSE(programFolders.empty());
  for (const Text& folder : programFolders) {
    EXPECT_EQ(folder.back(), kSeparator) << TextToUtf8(folder);
    EXPECT_EQ(system->Inspect(folder).kind, PathKind::Folder) << TextToUtf8(folder);
    EXPECT_FALSE(system->LowerCase(program).starts_with(system->LowerCase(folder))) << TextToUtf8(folder);
  }
  // Where notes go when no documents folder takes them: a full path.
  const std::optional<Text> userData = system->UserDataFolder();
  ASSERT_TRUE(userData);
  EXPECT_EQ(system->FullPath(*userData), *userData);

  // Where a rescue copy may go when nothing else takes it.
  const std::optional<Text> temporary = system->TemporaryFolder();
  ASSERT_TRUE(temporary);
  EXPECT_EQ(system->Inspect(*temporary).kind, PathKind::Folder) << TextToUtf8(*temporary);
  EXPECT_TRUE(system->MayWriteIn(*temporary)) << TextToUtf8(*temporary);

  const std::int64_t before = system->MonotonicMilliseconds();
  const std::int64_t after = system->MonotonicMilliseconds();
  EXPECT_GE(after, before);
  EXPECT_GT(before, 0);
  const LocalDateTime now = system->LocalTime();
  EXPECT_GE(now.year, 2020);
  EXPECT_GE(CurrentDateValue(*system), 0);
}

#ifdef _WIN32
// Windows cannot replace a file that another program holds open without
// sharing deletion; POSIX renames over it, and the holder keeps the old one.
TEST(PlatformSystem, ReplaceAtomicallyFailsWhileTheTargetIsHeldWithoutDeleteSharing) {
  auto system = MakePlatformSystem();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvel-replace-held";
  std::filesystem::create_directories(folder);
  const Text note = (folder / "note.txt").u16string();
  const Text temp = (folder / "note.tmp").u16string();
  auto put = [&](const Text& path, std::string_view bytes) {
    auto file = system->OpenFile(path, kCreate);
    ASSERT_TRUE(file);
    file->Write(bytes);
  };
  put(note, "old");
  put(temp, "new");
  {
    auto holder = system->OpenFile(note, kReadShareAll);
    ASSERT_TRUE(holder);
    EXPECT_FALSE(system->ReplaceAtomically(temp, note));
  }
  std::string bytes;
  system->OpenFile(note, kReadShareAll)->ReadToEnd(bytes);
  EXPECT_EQ(bytes, "old");
  EXPECT_TRUE(system->ReplaceAtomically(temp, note));
  std::filesystem::remove_all(folder);
}

// A save of a note that another program holds without sharing deletion:
// the replacement is tried again within the save, and the note is left as
// it was (WhenHeld::Fail) or written in place from its whole copy, with
// the other program's handle still open. Nothing of Orvel's stays beside.
TEST(PlatformSystem, ANoteHeldWithoutDeleteSharingIsTriedAgainThenLeftOrWrittenInPlace) {
  // Lets go of the note at the first pause between tries, where asked to.
  struct LetGo final : ForwardingSystem {
    using ForwardingSystem::ForwardingSystem;
    void Pause(std::int64_t milliseconds) override {
      ++pauses;
      if (letGo) holder.reset();
      ForwardingSystem::Pause(milliseconds);
    }
    std::unique_ptr<File> holder;
    bool letGo = false;
    int pauses = 0;
  };
  auto real = MakePlatformSystem();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvel-save-held";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const Text note = (folder / "note.txt").u16string();
  const struct {
    const char* name;
    WhenHeld whenHeld;
    bool letGo;
    ReplaceResult result;
    const char* after;
  } cases[] = {
      {"let go between tries", WhenHeld::Fail, true, ReplaceResult::Replaced, "new"},
      {"held through every try", WhenHeld::Fail, false, ReplaceResult::Held, "old"},
      {"held, written in place", WhenHeld::WriteInPlace, false, ReplaceResult::Replaced, "new"},
  };
  for (const auto& c : cases) {
    LetGo system(*real);
    system.OpenFile(note, kCreate)->Write("old");
    system.holder = system.OpenFile(note, kReadShareAll);
    ASSERT_TRUE(system.holder) << c.name;
    system.letGo = c.letGo;
    EXPECT_EQ(SafeReplace(system, note, "new", ReplaceWay{c.whenHeld, {}}), c.result) << c.name;
    EXPECT_EQ(system.pauses, c.letGo ? 1 : kReplaceTries - 1) << c.name;
    system.holder.reset();
    std::string bytes;
    system.OpenFile(note, kReadShareAll)->ReadToEnd(bytes);
    EXPECT_EQ(bytes, c.after) << c.name;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      EXPECT_EQ(entry.path().filename(), "note.txt") << c.name;
    }
  }
  std::filesystem::remove_all(folder);
}

// Under Wine the Unix devices are at Z:\dev; on Windows there is no such
// folder and nothing to ask.
TEST(PlatformSystem, UnixDevicesUnderWineAreNoFiles) {
  auto system = MakePlatformSystem();
  if (system->Inspect(u"Z:\\dev").kind != PathKind::Folder) GTEST_SKIP() << "not under Wine";
  for (const char16_t* device : {u"Z:\\dev\\zero", u"Z:\\dev\\null"}) {
    EXPECT_EQ(system->Inspect(device).kind, PathKind::Special) << TextToUtf8(device);
    EXPECT_EQ(system->OpenFile(device, kReadShareAll), nullptr) << TextToUtf8(device);
  }
}

TEST(PlatformSystem, DriveRootsAreFolders) {
  auto system = MakePlatformSystem();
  EXPECT_EQ(QueryPathSize(*system, u"C:"), kPathIsFolder);
  EXPECT_EQ(QueryPathSize(*system, u"C:\\"), kPathIsFolder);
  DWORD drives = GetLogicalDrives();
  for (int letter = 25; letter >= 0; --letter) {
    if (drives & (1u << letter)) continue;
    const Text missing{static_cast<char16_t>(u'A' + letter), u':'};
    EXPECT_EQ(QueryPathSize(*system, missing), kPathMissing) << letter;
    EXPECT_EQ(QueryPathSize(*system, missing + u"\\"), kPathMissing) << letter;
    break;
  }
  EXPECT_EQ(QueryPathSize(*system, u"C:\\*"), kPathMissing);  // wildcards name nothing
}
#else
TEST(PlatformSystem, DocumentsFolderFollowsXdg) {
  auto system = MakePlatformSystem();
  const char* old = std::getenv("XDG_DOCUMENTS_DIR");
  const std::string saved = old ? old : "";
  setenv("XDG_DOCUMENTS_DIR", "/srv/docs", 1);
  EXPECT_EQ(DocumentsFolderPath(*system), u"/srv/docs/");
  unsetenv("XDG_DOCUMENTS_DIR");
  const std::string config = (std::filesystem::temp_directory_path() / "orvel-xdg-config").string();
  std::filesystem::create_directories(config);
  {
    std::FILE* dirs = std::fopen((config + "/user-dirs.dirs").c_str(), "w");
    ASSERT_NE(dirs, nullptr);
    std::fputs("# written by a test\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", dirs);
    std::fclose(dirs);
  }
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = oldConfig ? oldConfig : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const char* home = std::getenv("HOME");
  EXPECT_EQ(DocumentsFolderPath(*system), Utf8ToText(std::string(home ? home : "") + "/Papers/"));
  if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
  if (old) setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
  std::filesystem::remove_all(config);
}

TEST(PlatformSystem, UserDataFolderFollowsXdg) {
  auto system = MakePlatformSystem();
  const char* old = std::getenv("XDG_DATA_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/srv/data", 1);
  EXPECT_EQ(system->UserDataFolder(), Text(u"/srv/data"));
  setenv("XDG_DATA_HOME", "relative/data", 1);  // not a full path: ignored, as the XDG rules say
  const char* home = std::getenv("HOME");
  EXPECT_EQ(system->UserDataFolder(), Utf8ToText(std::string(home ? home : "") + "/.local/share"));
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1); else unsetenv("XDG_DATA_HOME");
}

TEST(PlatformSystem, DevicesAndKernelFilesAreWhatTheyAre) {
  auto system = MakePlatformSystem();
  for (const char16_t* device : {u"/dev/zero", u"/dev/null", u"/dev/urandom"}) {
    EXPECT_EQ(system->Inspect(device).kind, PathKind::Special) << TextToUtf8(device);
    EXPECT_EQ(system->OpenFile(device, kReadShareAll), nullptr) << TextToUtf8(device);
  }
  // A kernel file claims no size but has bytes: a bounded read still
  // gets them.
  EXPECT_EQ(system->Inspect(u"/proc/self/status").size, 0);
  auto file = system->OpenFile(u"/proc/self/status", kReadShareAll);
  ASSERT_TRUE(file);
  std::string bytes;
  EXPECT_TRUE(file->Read(65537, bytes));
  EXPECT_NE(bytes.find("Name:"), std::string::npos);
}

// A save puts a new file in the note's place; the note keeps its owner and
// group where the process may set them (root may).
TEST(PlatformSystem, ReplaceAtomicallyKeepsOwnerGroupAndPermissions) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  auto system = MakePlatformSystem();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvel-owner";
  std::filesystem::create_directories(folder);
  const std::string note = (folder / "note.txt").string(), temp = (folder / "note.tmp").string();
  std::FILE* f = std::fopen(note.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  ASSERT_EQ(chown(note.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(note.c_str(), 0640), 0);
  f = std::fopen(temp.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(system->ReplaceAtomically(Utf8ToText(temp), Utf8ToText(note)));
  struct stat info {};
  ASSERT_EQ(stat(note.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  std::filesystem::remove_all(folder);
}

// Words never become readable to others through a copy: a file made
// owner-only is so whatever the umask, a new file (and a new note put in
// place from it) gets the default rights, and a copy gets no more rights
// than its note has, the group's only with the note's group.
TEST(PlatformSystem, CopiesGetNoMoreRightsThanTheirNote) {
  auto system = MakePlatformSystem();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvel-rights";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const Text base = Utf8ToText(folder.string()) + u"/";
  auto mode = [](const Text& path) {
    struct stat info {};
    return stat(TextToUtf8(path).c_str(), &info) == 0 ? info.st_mode & 07777 : 07777u;
  };
  auto make = [&](const Text& path, bool ownerOnly) {
    return system->OpenFile(path, {FileAccess::ReadWrite, kShareNone, FileDisposition::CreateNew, ownerOnly}) != nullptr;
  };
  const mode_t saved = umask(0);
  ASSERT_TRUE(make(base + u"private", true));
  EXPECT_EQ(mode(base + u"private"), 0600u);
  umask(027);
  ASSERT_TRUE(make(base + u"temp", false));
  ASSERT_TRUE(system->ReplaceAtomically(base + u"temp", base + u"new note"));
  EXPECT_EQ(mode(base + u"new note"), 0640u) << "as a new file, under the umask";
  umask(saved);

  const struct {
    unsigned note, copy;
  } cases[] = {{0600, 0600}, {0640, 0640}, {0644, 0644}, {0604, 0604}, {0400, 0600}, {0666, 0666}};
  for (const auto& c : cases) {
    ASSERT_TRUE(make(base + u"note", false));
    ASSERT_EQ(chmod((folder / "note").c_str(), c.note), 0);
    ASSERT_TRUE(make(base + u"copy", true));
    system->LimitAccessLike(base + u"copy", base + u"note");
    EXPECT_EQ(mode(base + u"copy"), c.copy) << std::oct << c.note;
    std::filesystem::remove(folder / "note");
    std::filesystem::remove(folder / "copy");
  }
  ASSERT_TRUE(make(base + u"copy", true));
  system->LimitAccessLike(base + u"copy", base + u"gone");
  EXPECT_EQ(mode(base + u"copy"), 0600u) << "no note: the copy stays private";
  std::filesystem::remove_all(folder);
}

TEST(PlatformSystem, LinkCountCountsAFilesNames) {
  auto system = MakePlatformSystem();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvel-links";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const Text note = Utf8ToText((folder / "note").string());
  ASSERT_TRUE(system->OpenFile(note, kCreate) != nullptr);
  EXPECT_EQ(system->LinkCount(note), 1);
  std::filesystem::create_hard_link(folder / "note", folder / "also");
  EXPECT_EQ(system->LinkCount(note), 2);
  EXPECT_EQ(system->LinkCount(Utf8ToText((folder / "gone").string())), 0);
  EXPECT_EQ(system->LinkCount(Utf8ToText(folder.string())), 0);
  std::filesystem::remove_all(folder);
}

// ".." after a link to a folder goes up from the link's target, as the
// system goes; a path without ".." keeps its links.
TEST(PlatformSystem, FullPathGoesUpFromALinksTarget) {
  auto system = MakePlatformSystem();
  const std::filesystem::path saved = std::filesystem::current_path();
  const std::filesystem::path folder =
      std::filesystem::canonical(std::filesystem::temp_directory_path()) / "orvel-full-path";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "real" / "deep");
  std::filesystem::create_directory_symlink(folder / "real" / "deep", folder / "link");
  std::filesystem::current_path(folder);
  const Text base = Utf8ToText(folder.string());
  EXPECT_EQ(system->FullPath(u"link/../n.txt"), base + u"/real/n.txt");
  EXPECT_EQ(system->FullPath(u"link/n.txt"), base + u"/link/n.txt");
  EXPECT_EQ(system->FullPath(u"gone/../n.txt"), base + u"/n.txt");  // no such folder: by the names
  std::filesystem::current_path(saved);
  std::filesystem::remove_all(folder);
}

// A file name is any bytes. One that is not UTF-8 is named in Orvel's text
// with its bytes kept (U+DC80 to U+DCFF), and every service finds that very
// file: read, replaced, its links followed, made full from a folder whose
// name is not UTF-8 either. No file named with U+FFFD is ever made.
TEST(PlatformSystem, ANameThatIsNotUtf8NamesItsOwnFileAndNoNamesake) {
  auto system = MakePlatformSystem();
  const std::filesystem::path saved = std::filesystem::current_path();
  const std::string folder =
      std::filesystem::canonical(std::filesystem::temp_directory_path()).string() + "/orvel-byte-names";
  std::filesystem::remove_all(folder);
  const std::string inner = folder + "/d\xFC";
  std::filesystem::create_directories(inner);
  { std::ofstream(folder + "/caf\xE9.txt") << "old"; }
  const Text base = Utf8ToText(folder);
  const Text note = base + u"/caf\xDCE9.txt";

  EXPECT_EQ(system->Inspect(note).kind, PathKind::File);
  EXPECT_EQ(system->Inspect(note).size, 3);
  std::string bytes;
  auto file = system->OpenFile(note, kReadShareRead);
  ASSERT_TRUE(file);
  file->ReadToEnd(bytes);
  file.reset();
  EXPECT_EQ(bytes, "old");

  const Text temp = base + u"/.caf\xDCE9.txt.orvel-save";
  file = system->OpenFile(temp, {FileAccess::Write, kShareNone, FileDisposition::CreateNew});
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Write("new"));
  file.reset();
  ASSERT_TRUE(system->ReplaceAtomically(temp, note));
  std::ifstream written(folder + "/caf\xE9.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "new");

  ASSERT_EQ(symlink("caf\xE9.txt", (folder + "/link\xA0").c_str()), 0);
  EXPECT_EQ(system->ResolveLinks(base + u"/link\xDCA0"), note);

  std::filesystem::current_path(std::filesystem::path(inner));
  EXPECT_EQ(system->FullPath(u"n.txt"), base + u"/d\xDCFC/n.txt");
  EXPECT_EQ(system->FullPath(u"../caf\xDCE9.txt"), note);
  std::filesystem::current_path(saved);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"caf\xE9.txt", "d\xFC", "link\xA0"})) << "no namesake";
  std::filesystem::remove_all(folder);
}

TEST(PlatformSystem, TheFileSystemRootIsAFolder) {
  auto system = MakePlatformSystem();
  EXPECT_EQ(QueryPathSize(*system, u"/"), kPathIsFolder);
}
#endif

}  // namespace
}  // namespace orvel
