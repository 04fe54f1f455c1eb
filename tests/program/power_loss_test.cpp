// A power cut at any point of any write Orvel makes: every state the disk
// can be left in, under both persistence models and as each platform's
// calls promise it, and the next start on each. The note is the old
// version or the new one, whole; once a save returned, the new one; the
// words of a rescue copy are in it whole and the next start shows it; a
// kept version is whole; the settings file is the old or the new one with
// the lines that are not Orvel's; and nothing Orvel leaves behind is shown
// or stays after the next start. Each path runs again with one call
// failing (a full disk, access denied), at every call.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include <gtest/gtest.h>

#include "app/orvel.h"
#include "files/path_text.h"
#include "crash_states.h"
#include "machine.h"
#include "notes/note_save.h"
#include "save_and_wait.h"
#include "notes/rescue.h"
#include "platform/fake/fake_toolkit.h"
#include "recording_system.h"

namespace orvel::power {
namespace {

const Text kData = u"C:\\Tools\\Orvel_data\\";
const Text kSettings = kData + u"Orvel.ini";
const Text kNotes = u"C:\\notes";
const Text kNote = kData + u"todo.txt";
const Text kOtherName = kData + u"also todo.txt";
const Text kShared = kNotes + u"\\shared.txt";
const Text kPrivate = u"C:\\Users\\u\\AppData\\Local\\Orvel";


// The program on a machine whose calls are recorded.
struct World {
  explicit World(Platform platform) : recorder(machine, platform) { LayOutMachine(machine); }
  void Start(std::vector<Text> parameters = {}) {
    CommandLine line(std::move(parameters));
    StartUp(state, line);
  }
  FakeSystem machine{u'\\'};
  RecordingSystem recorder;
  FakeToolkit toolkit{machine};
  ProgramState state{toolkit, recorder};
  std::unique_ptr<File> held;  // another program's handle
};

// A whole earlier run: started on the note, closed.
void RunOnce(FakeSystem& machine, std::vector<Text> parameters) {
  FakeToolkit toolkit(machine);
  ProgramState state(toolkit, machine);
  CommandLine line(std::move(parameters));
  StartUp(state, line);
  toolkit.RequestClose(kMainWindow);
  RunEventLoop(state);
  ShutDown(state);
}

// The start after the power came back.
struct NextStart {
  explicit NextStart(const Disk& disk) {
    LayOutMachine(system);
    LayOutDisk(system, disk);
    CommandLine line;
    StartUp(state, line);
  }
  std::optional<std::string> File(const Text& path) { return system.FileBytes(path); }
  FakeSystem system{u'\\'};
  FakeToolkit toolkit{system};
  ProgramState state{toolkit, system};
};

// What the operation under test wrote, in the run it was recorded in.
struct Written {
  Text notePath;          // the note written
  std::string note;       // the note's new bytes
  std::string settings;   // the settings file after the operation
  Text copy;              // a rescue copy made, if any
  std::string copyBytes;
};

struct Path {
  const char* name;
  Text note;  // the note the operation writes
  // Lays out the machine and runs the program up to the operation.
  std::function<void(World&)> prepare;
  // The operation; true where it reported success.
  std::function<bool(World&)> act;
  // What the next start must show; empty where it holds.
  std::function<std::string(NextStart&, const CrashState&, const Written&, const std::string& old)> check;
  // The note's bytes before the operation.
  std::function<std::string(World&)> before;
};

bool IsLeftover(const Text& path) {
  return path.find(u".orvel-save") != Text::npos || path.find(u".orvel-whole") != Text::npos ||
         path.find(u".orvel-away") != Text::npos;
}

// True where some file's name holds these words.
std::vector<Text> FilesNamed(FakeSystem& system, const Text& words) {
  std::vector<Text> found;
  for (const Text& path : system.Listing()) {
    if (path.find(words) != Text::npos && system.Inspect(path).kind == PathKind::File) found.push_back(path);
  }
  return found;
}

// The note at `path` is the old or the new version, and the new one once
// the save returned; the next start shows it.
std::string NoteIsOldOrNew(NextStart& next, const Text& path, const std::string& old, const std::string& now,
                           bool returned, bool shown = true) {
  const std::optional<std::string> bytes = next.File(path);
  if (!bytes) return "the note is gone";
  if (*bytes != old && *bytes != now) return bytes->empty() ? "the note is empty" : "the note is a mix";
  if (returned && *bytes != now) return "the saved version did not survive";
  if (shown && next.state.shownPath != path) return "the note is not shown";
  return {};
}

std::string SaveNote(World& w) {
  w.toolkit.Select(0, 0);
  w.toolkit.Type(u"typed words ");
  return {};
}

// The note, shown at an earlier start, shown again and typed in.
void TypeIntoNote(World& w, const Text& note) {
  w.machine.AddFile(note, OldText());
  RunOnce(w.machine, {note});
  w.Start();
  SaveNote(w);
}

// The same for the note in a folder of its own.
void TypeIntoSharedNote(World& w) {
  w.machine.AddFolder(kNotes);
  TypeIntoNote(w, kShared);
}

// The note, typed in, and another program holds it without sharing its
// deletion.
void HoldTypedNote(World& w) {
  TypeIntoNote(w, kNote);
  w.held = w.machine.OpenFile(kNote, {FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting});
}

const Path kPaths[] = {
    {"note save", kNote,
     [](World& w) { TypeIntoNote(w, kNote); },
     [](World& w) { return SaveAndWait(w.state); },
     [](NextStart& next, const CrashState& s, const Written& written, const std::string& old) {
       return NoteIsOldOrNew(next, kNote, old, written.note, s.returned);
     },
     [](World& w) { return *w.machine.FileBytes(kNote); }},
    {"note with a second name", kNote,
     [](World& w) {
       TypeIntoNote(w, kNote);
       w.machine.AddHardLink(kOtherName, kNote);
     },
     [](World& w) { return SaveAndWait(w.state); },
     [](NextStart& next, const CrashState& s, const Written& written, const std::string& old) {
       std::string failure = NoteIsOldOrNew(next, kNote, old, written.note, s.returned);
       if (failure.empty() && next.File(kOtherName) != next.File(kNote)) failure = "the other name shows another text";
       if (failure.empty() && next.system.LinkCount(kNote) != 2) failure = "the other name lost the note";
       return failure;
     },
     [](World& w) { return *w.machine.FileBytes(kNote); }},
    {"note held by another program", kNote,
     HoldTypedNote,
     [](World& w) {
       // Tried again within the save and at the next tick; written in
       // place once it has been held for a while.
       if (SaveAndWait(w.state)) return true;
       w.machine.AdvanceMilliseconds(kSavePeriod);
       if (SaveAndWait(w.state)) return true;
       w.machine.AdvanceMilliseconds(kHeldWait);
       return SaveAndWait(w.state);
     },
     [](NextStart& next, const CrashState& s, const Written& written, const std::string& old) {
       return NoteIsOldOrNew(next, kNote, old, written.note, s.returned);
     },
     [](World& w) { return *w.machine.FileBytes(kNote); }},
    {"leaving a note held by another program", kNote,
     HoldTypedNote,
     [](World& w) {
       w.toolkit.EndSession();
       return !w.state.marked;
     },
     [](NextStart& next, const CrashState& s, const Written& written, const std::string& old) -> std::string {
       // Where a fault stopped the save, the words went to a rescue copy.
       std::string failure = NoteIsOldOrNew(next, kNote, old, written.note, s.returned, false);
       const Text shown = next.state.shownPath;
       const bool rescued = !written.copy.empty() && PathKey(shown) == PathKey(written.copy) &&
                            next.File(shown) == written.copyBytes;
       if (failure.empty() && shown != kNote && !rescued) failure = "the note is not shown";
       return failure;
     },
     [](World& w) { return *w.machine.FileBytes(kNote); }},
    {"note in a folder that takes no new file", kShared,
     [](World& w) {
       TypeIntoSharedNote(w);
       w.machine.SetReadOnly(kNotes, true);
     },
     [](World& w) { return SaveAndWait(w.state); },
     [](NextStart& next, const CrashState& s, const Written& written, const std::string& old) {
       return NoteIsOldOrNew(next, kShared, old, written.note, s.returned);
     },
     [](World& w) { return *w.machine.FileBytes(kShared); }},
    {"settings", kNote,
     [](World& w) {
       w.machine.AddFile(kNote, "a note");
       RunOnce(w.machine, {kNote});
       w.machine.AddFile(kSettings, *w.machine.FileBytes(kSettings) + "[Another program]\r\nkept = yes\r\n");
       w.Start();
     },
     [](World& w) {
       const std::string before = *w.machine.FileBytes(kSettings);
       ShutDown(w.state);
       return w.machine.FileBytes(kSettings) != before;
     },
     [](NextStart& next, const CrashState& s, const Written& written, const std::string& old) -> std::string {
       // Read before the next start would write it again.
       const std::optional<std::string> bytes = next.File(kSettings);
       if (!bytes) return "the settings are gone";
       if (*bytes != old && *bytes != written.settings) return "the settings are a mix";
       if (s.returned && *bytes != written.settings) return "the written settings did not survive";
       if (bytes->find("[Another program]\r\nkept = yes\r\n") == std::string::npos) return "a foreign line is lost";
       return {};
     },
     [](World& w) { return *w.machine.FileBytes(kSettings); }},
    {"rescue copy", kShared,
     [](World& w) {
       TypeIntoSharedNote(w);
       w.machine.SetReadOnly(kShared, true);
     },
     [](World& w) {
       w.toolkit.EndSession();
       return !FilesNamed(w.machine, u"(not saved").empty();
     },
     [](NextStart& next, const CrashState& s, const Written& written, const std::string& old) -> std::string {
       // The note may have been finished from the whole copy its failed
       // save left: the same words.
       const std::string failure = NoteIsOldOrNew(next, kShared, old, written.copyBytes, false, false);
       if (!failure.empty()) return failure;
       for (const Text& copy : FilesNamed(next.system, u"(not saved")) {
         if (next.File(copy) != written.copyBytes) return "a rescue copy is not whole";
       }
       const std::string shown = PathKey(next.state.shownPath);
       if (s.returned && shown != PathKey(written.copy)) return "the rescue copy is not shown";
       if (shown != PathKey(written.copy) && shown != PathKey(kShared)) return "another note is shown";
       return {};
     },
     [](World& w) { return *w.machine.FileBytes(kShared); }},
    {"kept copy of another version", kShared,
     [](World& w) {
       TypeIntoSharedNote(w);
       w.machine.AddFile(kShared, "their version\r\n" + OldText());
     },
     [](World& w) { return SaveAndWait(w.state); },
     [](NextStart& next, const CrashState& s, const Written& written, const std::string& theirs) {
       std::string failure = NoteIsOldOrNew(next, kShared, theirs, written.note, s.returned);
       const std::vector<Text> kept = FilesNamed(next.system, u"(changed elsewhere");
       for (const Text& copy : kept) {
         if (failure.empty() && next.File(copy) != theirs) failure = "a kept version is not whole";
       }
       if (failure.empty() && next.File(kShared) == written.note && kept.empty()) failure = "their version is lost";
       return failure;
     },
     [](World& w) { return *w.machine.FileBytes(kShared); }},
    {"new note", u"",
     [](World&) {},
     [](World& w) {
       w.Start();
       SaveNote(w);
       return SaveAndWait(w.state);
     },
     [](NextStart& next, const CrashState& s, const Written& written, const std::string&) -> std::string {
       const std::optional<std::string> bytes = next.File(written.notePath);
       if (bytes && !bytes->empty() && *bytes != written.note) return "the new note is a mix";
       if (s.returned && bytes != written.note) return "the saved new note did not survive";
       return {};
     },
     [](World&) { return std::string(); }},
};

// The models themselves, on a save by hand: a new file written, perhaps
// flushed, renamed over the note, perhaps with its folder flushed.
TEST(CrashStates, EachModelGivesTheStatesItPromises) {
  auto op = [](OpKind kind, std::string path, std::string target = {}, std::uint64_t file = 0,
               std::string bytes = {}) {
    Op made;
    made.kind = kind;
    made.path = std::move(path);
    made.target = std::move(target);
    made.file = file;
    made.bytes = std::move(bytes);
    return made;
  };
  const std::string fresh(1024, 'n');
  Recording base;
  base.before.folders = {"d"};
  base.before.names = {{"d/n", 1}};
  base.before.files = {{1, "old"}};
  const std::string zeros(512, '\0');
  const struct {
    const char* name;
    bool flushFile, flushFolder, writeThrough;
    Model model;
    std::vector<std::string> some;  // the note's bytes in some state ("-": no note)
    std::vector<std::string> none;  // in no state
  } cases[] = {
      {"no flush, weak", false, false, false, Model::Weak, {"old", fresh, "", fresh.substr(0, 512), zeros + fresh.substr(512)}, {"-"}},
      {"no flush, ordered", false, false, false, Model::Ordered, {"old", fresh, "", fresh.substr(0, 512)}, {"-", zeros + fresh.substr(512)}},
      {"data flushed, weak", true, false, false, Model::Weak, {"old", fresh}, {"", "-", fresh.substr(0, 512)}},
      {"data flushed, ordered", true, false, false, Model::Ordered, {"old", fresh}, {"", "-"}},
      {"folder flushed after the rename", true, true, false, Model::Weak, {"old", fresh}, {"", "-"}},
      {"Windows, written through", true, false, true, Model::Weak, {"old", fresh, "-"}, {""}},
  };
  for (const auto& c : cases) {
    Recording recording = base;
    recording.ops = {op(OpKind::CreateFile, "d/t", {}, 2), op(OpKind::Write, "", {}, 2, fresh)};
    if (c.flushFile) recording.ops.push_back(op(OpKind::FlushFile, "", {}, 2));
    if (c.writeThrough) {
      Op removal = op(OpKind::Remove, "d/n");
      removal.partOfNext = true;
      recording.ops.push_back(removal);
    }
    Op rename = op(OpKind::Rename, "d/t", "d/n", 2);
    rename.writeThrough = c.writeThrough;
    recording.ops.push_back(rename);
    if (c.flushFolder) recording.ops.push_back(op(OpKind::FlushFolder, "d"));
    recording.returnedAfter = recording.ops.size();
    std::set<std::string> notes;
    for (const CrashState& state : CrashStates(recording, c.model)) {
      const std::string* note = state.disk.At("d/n");
      notes.insert(note ? *note : "-");
      if (state.returned && c.flushFile && (c.writeThrough || c.flushFolder)) {
        EXPECT_TRUE(note && *note == fresh) << c.name << ": a save that returned is on the disk";
      }
    }
    for (const std::string& bytes : c.some) EXPECT_EQ(notes.count(bytes), 1u) << c.name << ": " << bytes.size();
    for (const std::string& bytes : c.none) EXPECT_EQ(notes.count(bytes), 0u) << c.name << ": " << bytes.size();
  }
}

// The fake machine's folders by their parts, for the sequence files.
const Roles kRoles = {{"C:/Tools/Orvel_data", "data"},
                      {"C:/notes", "notes"},
                      {"C:/Users/u/AppData/Local/Orvel", "private"},
                      {"C:/Users/u/AppData/Local/Temp", "temp"},
                      {"C:/Users/u/AppData/Local", "state"},
                      {"C:/Users/u/Documents", "documents"}};

// The sequence explored for a path is the one in its file under
// tests/program/sequences, which the real systems' calls are checked
// against (tests/crash/sequence): a change to either fails until both
// agree. ORVEL_WRITE_SEQUENCES=1 writes the files anew.
void CheckSequence(const std::string& pathName, const Platform& platform, const Recording& recording) {
  std::string file = pathName;
  std::replace(file.begin(), file.end(), ' ', '-');
  file = std::string(ORVEL_SEQUENCES) + "/" + file + "." + platform.name + ".txt";
  std::string lines;
  for (const std::string& line : SequenceLines(recording.before, recording.ops, kRoles)) lines += line + "\n";
  if (const char* write = std::getenv("ORVEL_WRITE_SEQUENCES"); write && std::string(write) == "1") {
    std::ofstream(file, std::ios::binary) << lines;
  }
  std::ifstream in(file, std::ios::binary);
  const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(stored, lines) << "the sequence explored is not the one in " << file;
}

struct PowerLoss : ::testing::TestWithParam<std::tuple<std::size_t, bool>> {};

// Runs the path once, recording, with the call numbered `fail` failing.
struct Recorded {
  Recording recording;
  Written written;
  std::string old;
  std::size_t calls = 0;
};

Recorded RunPath(const Path& path, Platform platform, std::optional<std::size_t> fail) {
  World w(platform);
  path.prepare(w);
  Recorded run;
  run.old = path.before(w);
  run.recording.before = TakeDisk(w.machine);
  w.recorder.Start();
  w.recorder.FailCall(fail);
  const bool done = path.act(w);
  w.recorder.Stop();
  run.recording.ops = w.recorder.Ops();
  if (done) run.recording.returnedAfter = run.recording.ops.size();
  run.calls = w.recorder.Calls();
  // A new note is the one the run made.
  run.written.notePath = path.note.empty() ? w.state.shownPath : path.note;
  run.written.note = w.machine.FileBytes(run.written.notePath).value_or("");
  run.written.settings = w.machine.FileBytes(kSettings).value_or("");
  const std::vector<Text> copies = FilesNamed(w.machine, u"(not saved");
  if (!copies.empty()) {
    run.written.copy = copies.front();
    run.written.copyBytes = *w.machine.FileBytes(copies.front());
  }
  return run;
}

TEST_P(PowerLoss, EveryCrashStateLeavesTheOldOrTheNewVersionWhole) {
  const Path& path = kPaths[std::get<0>(GetParam())];
  const Platform platform = std::get<1>(GetParam()) ? kWindows : kPosix;
  // The note's new bytes, as the run without a fault wrote them.
  const Recorded clean = RunPath(path, platform, std::nullopt);
  // Without a fault every path gets its words to the disk.
  EXPECT_NE(clean.recording.returnedAfter, static_cast<std::size_t>(-1)) << "the run without a fault failed";
  CheckSequence(path.name, platform, clean.recording);
  const std::string newNote = clean.written.note;
  std::map<std::string, std::size_t> failures;
  std::string firstFailure;
  std::map<Model, std::size_t> counted;
  std::set<std::pair<CrashState, std::string>> checked;
  for (std::size_t fault = 0; fault <= clean.calls; ++fault) {
    const Recorded run = fault == clean.calls ? clean : RunPath(path, platform, fault);
    Written written = run.written;
    written.note = newNote;
    const std::string expectation = written.settings + '\0' + TextToUtf8(written.copy) + '\0' + written.copyBytes;
    for (const Model model : {Model::Ordered, Model::Weak}) {
      const std::set<CrashState> states = CrashStates(run.recording, model);
      counted[model] += states.size();
      for (const CrashState& state : states) {
        if (!checked.insert({state, expectation}).second) continue;
        NextStart next(state.disk);
        std::string failure = path.check(next, state, written, run.old);
        if (failure.empty() && IsLeftover(next.state.shownPath)) failure = "a temporary file is shown";
        // In every folder the next start looks at: the data folder, the
        // note's, Orvel's private one.
        for (const Text& folder : {next.state.dataFolder, PathFolder(next.state.shownPath), kPrivate}) {
          for (const Text& name : next.system.FolderEntries(folder)) {
            if (failure.empty() && IsLeftover(name)) failure = "a temporary file stays: " + TextToUtf8(name);
          }
        }
        if (failure.empty()) continue;
        if (failures[failure]++ == 0 && firstFailure.empty()) {
          firstFailure = failure + " (" + ModelName(model) + ", fault at call " +
                         (fault == clean.calls ? std::string("none") : std::to_string(fault)) +
                         (state.returned ? ", after the save returned" : "") + "):\n" + Describe(state.disk);
        }
      }
    }
  }
  std::printf("power loss, %s, %s: %zu crash states ordered, %zu weak, %zu distinct checked, faults at %zu calls\n",
              path.name, platform.name, counted[Model::Ordered], counted[Model::Weak], checked.size(), clean.calls);
  for (const auto& [failure, count] : failures) ADD_FAILURE() << count << " states: " << failure;
  EXPECT_TRUE(failures.empty()) << "first: " << firstFailure;
}

INSTANTIATE_TEST_SUITE_P(EveryPath, PowerLoss,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kPaths)), ::testing::Bool()),
                         [](const auto& tested) {
                           std::string name = kPaths[std::get<0>(tested.param)].name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name + (std::get<1>(tested.param) ? "_windows" : "_posix");
                         });

}  // namespace
}  // namespace orvel::power
