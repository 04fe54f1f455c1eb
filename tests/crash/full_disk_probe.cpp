// The program on the real file system, with the fake toolkit for a window:
// it shows a note whose file system has no room left, takes a long edit,
// and saves on the tick. The save fails and must leave the note as it was
// and marked; once the filler is gone, the next tick saves.
#include <cstdio>
#include <string>

#include "app/orvel.h"
#include "files/path_text.h"
#include "notes/errands.h"
#include "notes/note_save.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_toolkit.h"

namespace {

std::string Bytes(orvel::System& system, const orvel::Text& path) {
  std::string bytes;
  if (auto file = system.OpenFile(path, {orvel::FileAccess::Read, orvel::kShareRead | orvel::kShareWrite,
                                         orvel::FileDisposition::OpenExisting})) {
    file->ReadToEnd(bytes);
  }
  return bytes;
}

// The tick's save runs aside: its end is waited for, as leaving a note does.
void SaveOnTick(orvel::ProgramState& state) {
  orvel::AutoSave(state);
  orvel::SettleErrands(state, orvel::SaveTarget(state), state.system.MonotonicMilliseconds() + 60'000);
}

int Fail(const char* what) {
  std::fprintf(stderr, "full disk: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: full_disk_probe NOTE FILLER\n");
    return 2;
  }
  auto system = orvel::MakePlatformSystem();
  const orvel::Text note = orvel::Utf8ToText(argv[1]), filler = orvel::Utf8ToText(argv[2]);
  const std::string before = Bytes(*system, note);
  orvel::FakeSystem clock;
  orvel::FakeToolkit toolkit(clock);
  orvel::ProgramState state(toolkit, *system);
  orvel::CommandLine line({note});
  orvel::StartUp(state, line);
  if (state.shownPath != note) return Fail("the note was not loaded");

  const orvel::Text edit(8192, u'x');
  toolkit.Type(edit);
  SaveOnTick(state);
  if (Bytes(*system, note) != before) return Fail("the note changed");
  if (!state.marked) return Fail("the note is not marked any more");
  if (system->Inspect(orvel::PathFolder(note) + u"." + orvel::PathFileName(note) + u".orvel-save").kind !=
      orvel::PathKind::Missing) {
    return Fail("a temporary file was left");
  }

  if (!system->RemoveFile(filler)) return Fail("the filler could not be removed");
  SaveOnTick(state);
  if (state.marked) return Fail("the note is still marked with room on the disk");
  if (Bytes(*system, note) != orvel::TextToUtf8(edit) + before) return Fail("the note does not hold the edit");
  std::puts("full disk: the note stayed as it was and marked, and was saved once there was room");
  return 0;
}
