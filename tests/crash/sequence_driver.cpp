// One note save, one settings write and one rescue copy on the real file
// system, with the fake toolkit for a window, set up as the power-cut
// explorer sets up its machine (tests/program/power_loss_test.cpp): the
// calls they make are checked against the sequences it explored.
//
//   sequence_driver PATH ROOT             marks the operation's start and
//                                         end with the removal of a file
//                                         that is not there, for a trace
//                                         (strace natively)
//   sequence_driver PATH ROOT --check F   records the calls through the
//                                         system itself and compares them
//                                         with the sequence file F
//
// PATH is "note save", "settings" or "rescue copy"; ROOT an empty folder.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/orvel.h"
#include "notes/errands.h"
#include "notes/note_save.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_toolkit.h"
#include "platform/forwarding_system.h"
#include "program/recording_system.h"
#include "save_and_wait.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace orvel {
namespace {

// The real system, with the machine's folders under ROOT: the program is a
// portable copy in ROOT/Tools, so its data folder is ROOT/Tools/Orvel_data.
class Machine final : public ForwardingSystem {
 public:
  Machine(System& real, Text root) : ForwardingSystem(real), root_(std::move(root)) {}
  Text In(const char16_t* name) const { return root_ + PathSeparator() + name; }
  Text ProgramPath() override { return In(u"Tools") + PathSeparator() + u"Orvel.exe"; }
  std::vector<Text> ProgramFolders() override { return {}; }
  std::optional<Text> DocumentsFolder() override { return In(u"Documents"); }
  std::optional<Text> UserDataFolder() override { return In(u"userdata"); }
  std::optional<Text> PrivateDataFolder() override { return In(u"state"); }
  std::optional<Text> TemporaryFolder() override { return In(u"temp"); }

 private:
  Text root_;
};


void Put(System& system, const Text& path, const std::string& bytes) {
  auto file = system.OpenFile(path, {FileAccess::Write, kShareRead, FileDisposition::CreateAlways});
  if (file) file->Write(bytes);
}

std::string Bytes(System& system, const Text& path) {
  std::string bytes;
  if (auto file = system.OpenFile(path, {FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting})) {
    file->ReadToEnd(bytes);
  }
  return bytes;
}

void MakeReadOnly(const Text& path) {
#ifdef _WIN32
  std::wstring wide(path.begin(), path.end());
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY);
#else
  chmod(TextToUtf8(path).c_str(), 0444);
#endif
}

// The program as a user runs it: started, the window's close asked for.
struct Run {
  explicit Run(System& system, std::vector<Text> parameters = {}) : state(toolkit, system) {
    CommandLine line(std::move(parameters));
    StartUp(state, line);
  }
  void Close() {
    toolkit.RequestClose(kMainWindow);
    RunEventLoop(state);
    ShutDown(state);
  }
  void Type() {
    toolkit.Select(0, 0);
    toolkit.Type(u"typed words ");
  }
  FakeSystem clock;
  FakeToolkit toolkit{clock};
  ProgramState state;
};

int Main(int argc, char** argv) {
  if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--check")) {
    std::fprintf(stderr, "usage: sequence_driver PATH ROOT [--check SEQUENCE-FILE]\n");
    return 2;
  }
  const std::string path = argv[1];
  auto real = MakePlatformSystem();
  Machine machine(*real, real->FullPath(Utf8ToText(argv[2])));
  for (const char16_t* folder : {u"Tools", u"notes", u"state", u"temp", u"Documents"}) {
    machine.CreateFolder(machine.In(folder));
  }
  const Text data = machine.In(u"Tools") + machine.PathSeparator() + u"Orvel_data";
  const Text note = data + machine.PathSeparator() + u"todo.txt";
  const Text shared = machine.In(u"notes") + machine.PathSeparator() + u"shared.txt";
  machine.CreateFolder(data);

#ifdef _WIN32
  power::RecordingSystem recorder(machine, power::kWindows);
#else
  power::RecordingSystem recorder(machine, power::kPosix);
#endif
  const bool checking = argc == 5;
  System& system = checking ? static_cast<System&>(recorder) : machine;
  const Text notThere = machine.In(u"orvel-sequence-mark");
  std::function<void(Run&)> act;
  std::unique_ptr<Run> run;
  if (path == "note save") {
    Put(machine, note, power::OldText());
    Run(machine, {note}).Close();
    run = std::make_unique<Run>(system);
    run->Type();
    act = [](Run& r) { SaveAndWait(r.state); };
  } else if (path == "settings") {
    Put(machine, note, "a note");
    Run(machine, {note}).Close();
    const Text settings = data + machine.PathSeparator() + u"Orvel.ini";
    Put(machine, settings, Bytes(machine, settings) + "[Another program]\r\nkept = yes\r\n");
    run = std::make_unique<Run>(system);
    act = [](Run& r) { ShutDown(r.state); };
  } else if (path == "rescue copy") {
    Put(machine, shared, power::OldText());
    Run(machine, {shared}).Close();
    run = std::make_unique<Run>(system);
    run->Type();
    MakeReadOnly(shared);
    act = [](Run& r) { r.toolkit.EndSession(); };
  } else {
    std::fprintf(stderr, "sequence_driver: no such path: %s\n", path.c_str());
    return 2;
  }
  machine.RemoveFile(notThere);
  recorder.Start();
  act(*run);
  // The settings are written aside and waited for a second at most: a
  // slow machine's write is waited for to its end, so that every call is
  // seen.
  if (run->state.settingsWrite) run->state.settingsWrite->WaitDone(60'000);
  recorder.Stop();
  machine.RemoveFile(notThere);
  if (!checking) return 0;

  const auto key = [&machine](const char16_t* name) { return power::PathKey(machine.In(name)); };
  const power::Roles roles = {{power::PathKey(data), "data"}, {key(u"notes"), "notes"},
                              {key(u"state") + "/Orvel", "private"}, {key(u"temp"), "temp"},
                              {key(u"state"), "state"}, {key(u"Documents"), "documents"}};
  std::string lines;
  for (const std::string& line : power::SequenceLines({}, recorder.Ops(), roles)) lines += line + "\n";
  std::ifstream in(argv[4], std::ios::binary);
  const std::string explored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (lines == explored) return 0;
  std::fprintf(stderr, "%s: the calls made are not the sequence explored (%s)\nmade:\n%sexplored:\n%s", path.c_str(),
               argv[4], lines.c_str(), explored.c_str());
  return 1;
}

}  // namespace
}  // namespace orvel

int main(int argc, char** argv) { return orvel::Main(argc, argv); }
