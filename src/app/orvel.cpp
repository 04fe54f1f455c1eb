#include "app/orvel.h"

#include <algorithm>

#include "core/number_text.h"
#include "files/path_text.h"
#include "files/safe_replace.h"
#include "notes/errands.h"
#include "notes/locations.h"
#include "notes/note_load.h"
#include "notes/note_save.h"
#include "notes/other_writers.h"
#include "notes/rescue.h"
#include "settings/setting_keys.h"
#include "ui/commands.h"
#include "ui/digit_highlighter.h"
#include "ui/find_window.h"
#include "ui/keyboard.h"
#include "ui/main_window.h"

namespace orvel {

namespace {

void CountRun(ProgramState& state) {
  const Text stored = ReadSetting(state.settings, kRunsSetting);
  // 64 bits that wrap, as the number text does.
  const auto next = static_cast<std::int64_t>(static_cast<std::uint64_t>(NumberTextValue(stored)) + 1);
  WriteSettingText(state.settings, kRunsSetting.key, DecimalText(next));
}

// A geometry parameter, or the setting when it is missing, no number or 0.
std::int32_t GeometryValue(ProgramState& state, CommandLine& commandLine, const char16_t* key,
                           std::int32_t fallback) {
  const std::int32_t given = Low32(NumberTextValue(commandLine.NextParameter()));
  return given != 0 ? given : ReadSettingInteger(state.settings, key, fallback);
}

// A data folder was passed over (one that cannot be written, or the one an
// installed copy's earlier release kept beside it): where the new one has
// no settings yet, the user goes on where that one left off (the note
// named there, the window, the theme), and from now on the settings are
// written to the new one. The old file is only read.
void CarryOverSettings(ProgramState& state, const Text& passedOver) {
  if (passedOver.empty() || state.settings.file) return;
  SettingsStore old;
  if (!OpenSettings(old, state.system, passedOver + kSettingsFileName)) return;
  state.settings.entries = std::move(old.entries);
  state.settings.withMark = old.withMark;
  state.settings.changed = true;
  FlushSettings(old, state.system);  // unchanged: only closes it
}

void LoadFirstNote(ProgramState& state) {
  if (LoadNote(state) == LoadResult::Loaded) return;
  // The note named cannot be shown whole: start on a new one, so that what
  // is typed never lands over that file. The note remembered stays
  // remembered (its drive may be back next time) until the user writes in
  // the new one.
  // Empty, not the fallback, where none is stored: nothing to put back.
  const Text remembered = ReadSettingText(state.settings, kNoteSetting.key, u"");
  state.notePath = NewNoteName(state.system, state.dataFolder);
  if (LoadNote(state) == LoadResult::Loaded && !remembered.empty()) {
    WriteSettingText(state.settings, kNoteSetting.key, remembered);
    state.rememberOnChange = state.notePath;
  }
}

// The first change of that new note makes it the one remembered; a note
// loaded meanwhile was remembered by its load.
void RememberChangedNote(ProgramState& state) {
  if (state.rememberOnChange.empty()) return;
  if (state.rememberOnChange == state.shownPath) WriteSettingText(state.settings, kNoteSetting.key, state.shownPath);
  state.rememberOnChange.clear();
}

// After a close or a session end that put the note's text into a rescue
// copy, the next start shows that copy.
void RememberRescueCopy(ProgramState& state, const Text& copy) {
  WriteSettingText(state.settings, kNoteSetting.key, copy);
  state.rememberOnChange.clear();
}

// A close request: the note is made safe first. Where nothing can be
// written anywhere, closing would destroy the words: the warning is shown
// and the window stays.
bool ReadyToClose(ProgramState& state) {
  const LeaveResult left = SecureNoteBeforeLeaving(state);
  if (left.how == Leaving::Stuck) {
    ShowNoPlaceForTheWords(state);
    return false;
  }
  TellWhereTheWordsWent(state, left);
  if (left.how == Leaving::Rescued) RememberRescueCopy(state, left.rescue.path);
  return true;
}

// Where the window system cannot tell where the window stands (Wayland),
// the place stored before stays rather than a made-up one.
void StoreWindowPlace(ProgramState& state, const WindowGeometry& geometry) {
  if (!state.toolkit.WindowPlacesKnown()) return;
  WriteSettingInteger(state.settings, kLeftSetting.key, geometry.x);
  WriteSettingInteger(state.settings, kTopSetting.key, geometry.y);
}

// The window's place, size and theme, as the next start opens them; a
// maximised window keeps the values stored before.
void StoreWindowSettings(ProgramState& state) {
  Toolkit& toolkit = state.toolkit;
  const WindowState windowState = toolkit.State(kMainWindow);
  if (windowState == WindowState::Maximised) return;
  // A minimised window stores where it stands when restored.
  const WindowGeometry geometry = windowState == WindowState::Minimised ? toolkit.NormalGeometry(kMainWindow)
                                                                        : toolkit.Geometry(kMainWindow);
  StoreWindowPlace(state, geometry);
  // Never a size too small to use, which the next start would open with.
  const int dpi = toolkit.ScreenDpi();
  WriteSettingInteger(state.settings, kWidthSetting.key,
                      std::max(geometry.innerWidth, ScaleToDpi(kSmallestInnerWidth, dpi)));
  WriteSettingInteger(state.settings, kHeightSetting.key,
                      std::max(geometry.innerHeight, ScaleToDpi(kSmallestInnerHeight, dpi)));
  WriteSettingText(state.settings, kThemeSetting.key, state.themeName);
}

// The settings file is written aside: a disk that has not answered within
// kPlaceWait holds up neither the close nor the end of the session. Never
// two writes of it at once: one that hung before is waited for first, and
// while it still hangs, nothing more is written. True when it answered.
bool WriteSettings(ProgramState& state) {
  if (state.settingsWrite && !state.settingsWrite->WaitDone(kPlaceWait)) return false;
  auto store = std::make_shared<SettingsStore>(std::move(state.settings));
  state.settings = SettingsStore{};
  System& system = state.system;
  state.settingsWrite = system.StartAside([store, &system] { FlushSettings(*store, system); });
  return state.settingsWrite->WaitDone(kPlaceWait);
}

// The session ends, or a termination signal came: no close request, and
// nothing can be refused or asked. The note is written, or rescued, and
// the settings are written as a close writes them, at once, as the process
// may end any moment.
void EndOfSession(ProgramState& state) {
  const LeaveResult left = SecureNoteBeforeLeaving(state);
  if (left.how == Leaving::Rescued) RememberRescueCopy(state, left.rescue.path);
  StoreWindowSettings(state);
  // Written now and opened again: the session end may yet be called off,
  // and the run goes on remembering. Where the disk does not answer, the
  // settings stay in memory for the close to write.
  SettingsStore unwritten;
  unwritten.entries = state.settings.entries;
  unwritten.path = state.settings.path;
  unwritten.isOpen = state.settings.isOpen;
  unwritten.changed = state.settings.changed;
  unwritten.withMark = state.settings.withMark;
  unwritten.readOnly = state.settings.readOnly;
  if (WriteSettings(state)) {
    OpenSettings(state.settings, state.system, unwritten.path);
  } else {
    state.settings = std::move(unwritten);
  }
}

// What a power cut stopped in the other folders Orvel writes in: the
// rescue copies' (the documents and the temporary folder), and the folder
// of the note remembered, the one saved last, which a note named at the
// start would leave unvisited. The note shown is finished as it loads.
void FinishCutShortWorkElsewhere(ProgramState& state) {
  System& system = state.system;
  Text folders[] = {DocumentsFolderPath(system), AsFolderPath(system, system.TemporaryFolder().value_or(Text())),
                    NamesANote(state.notePath) ? PathFolder(system.ResolveLinks(state.notePath)) : Text()};
  for (std::size_t i = 0; i < std::size(folders); ++i) {
    // Each folder once: the data folder and Orvel's own were finished.
    const bool seen = folders[i].empty() || folders[i] == AsFolderPath(system, state.dataFolder) ||
                      std::find(folders, folders + i, folders[i]) != folders + i;
    if (!seen) FinishCutShortSaves(system, folders[i]);
  }
}

void BindHandlers(ProgramState& state) {
  EventModel& events = state.toolkit.Events();
  events.Bind({kControlEvent, kMainWindow, kEditor, kEditChanged}, [&state] {
    TrackChange(state);
    RememberChangedNote(state);
  });
  events.Bind({kControlEvent, kFindWindow, kFindButton, kButtonClicked}, [&state] { FindNext(state); });
  events.Bind({kControlEvent, kFindWindow, kCancelButton, kButtonClicked}, [&state] { HideFind(state); });
  events.Bind({kDropEvent, kAny, kAny, kAny}, [&state] { OpenDroppedNote(state); });
  events.Bind({kSizeEvent, kAny, kAny, kAny}, [&state] { FitEditor(state); });
  events.Bind({kTimerEvent, kMainWindow, kSaveTimer, kAny}, [&state] { AutoSave(state); });
  events.Bind({kTimerEvent, kMainWindow, kErrandTimer, kAny}, [&state] { FinishDoneErrands(state); });
  // Coming back to the program shows what another writer did meanwhile.
  events.Bind({kActivateEvent, kAny, kAny, kAny}, [&state] { FollowOtherWriter(state); });
  // The session ends without a close request: the note is written all the
  // same, without a box that would hold the session up.
  state.toolkit.OnSessionEnd([&state] { EndOfSession(state); });
}

}  // namespace

void StartUp(ProgramState& state, CommandLine& commandLine) {
  const DataFolders folders = ResolveDataFolder(state.system);
  state.dataFolder = folders.folder;
  // A save of the settings or of a note that a power cut stopped is
  // finished before anything is read: first the whole copies of notes
  // whose folders took no new file, and Orvel's own records, in its
  // private folder; then the data folder.
  FinishCutShortSaves(state.system, OrvelPrivateFolder(state.system, FolderMaking::Never));
  FinishCutShortSaves(state.system, state.dataFolder);
  OpenSettings(state.settings, state.system, state.dataFolder + kSettingsFileName);
  CarryOverSettings(state, folders.passedOver);
  state.notePath = ReadSetting(state.settings, kNoteSetting);
  FinishCutShortWorkElsewhere(state);
  state.themeName = ReadSetting(state.settings, kThemeSetting);
  CountRun(state);

  const Text first = commandLine.NextParameter();
  Text rescued;
  if (!first.empty()) {
    // Full, so that the next start finds it from any folder.
    state.notePath = state.system.FullPath(first);
  } else if (rescued = TakeRecordedRescueCopy(state); !rescued.empty()) {
    // Words that could not be saved last time, wherever they went.
    state.notePath = rescued;
  } else if (!NamesANote(state.notePath)) {
    state.notePath = NewNoteName(state.system, state.dataFolder);
  }
  const std::int32_t x = GeometryValue(state, commandLine, kLeftSetting.key, kLeftSetting.fallback);
  const std::int32_t y = GeometryValue(state, commandLine, kTopSetting.key, kTopSetting.fallback);
  // The default size is drawn at 96 dpi and grows with the screen's
  // resolution; the default place stays, so that the window stays on a
  // screen of any size.
  const int dpi = state.toolkit.ScreenDpi();
  const std::int32_t defaultWidth = ScaleToDpi(kWidthSetting.fallback, dpi);
  const std::int32_t defaultHeight = ScaleToDpi(kHeightSetting.fallback, dpi);
  // A window too small to see or to reach would stay so at every start.
  const std::int32_t w = UsableInnerSize(GeometryValue(state, commandLine, kWidthSetting.key, defaultWidth),
                                         defaultWidth, ScaleToDpi(kSmallestInnerWidth, dpi));
  const std::int32_t h = UsableInnerSize(GeometryValue(state, commandLine, kHeightSetting.key, defaultHeight),
                                         defaultHeight, ScaleToDpi(kSmallestInnerHeight, dpi));

  BuildMainWindow(state, x, y, w, h);
  // The highlighter follows every note shown from the first one on.
  state.noteShown = [&state] { FollowHighlightRule(state); };
  LoadFirstNote(state);
  EnableNoteDrop(state);
  BuildFindWindow(state);
  state.toolkit.StartTimer(kMainWindow, kSaveTimer, kSavePeriod);
  BindHandlers(state);
  RegisterShortcuts(state);
  SettleLayout(state);
  if (QueryPathSize(state.system, state.dataFolder) != kPathIsFolder) ShowHelp(state);
}

void RunEventLoop(ProgramState& state) {
  EventModel& events = state.toolkit.Events();
  for (;;) {
    if (events.Wait() != kCloseEvent) continue;
    const int window = events.Current().window;
    if (window == kFindWindow) HideFind(state);
    if (window == kMainWindow && ReadyToClose(state)) return;
  }
}

int ShutDown(ProgramState& state) {
  Toolkit& toolkit = state.toolkit;
  StoreWindowSettings(state);
  toolkit.CloseWindow(kMainWindow);
  WriteSettings(state);
  // Disk work still on its way (a look at a clean note) uses the system's
  // services, which end with the run: it gets a moment to end. Work on a
  // disk that did not answer before is left to the end of the process.
  const std::int64_t deadline = state.system.MonotonicMilliseconds() + kPlaceWait;
  for (const Errand& errand : state.errands) {
    if (!errand.hung) errand.work->WaitDone(std::max<std::int64_t>(0, deadline - state.system.MonotonicMilliseconds()));
  }
  toolkit.Release();
  return 0;
}

int RunOrvel(Toolkit& toolkit, System& system, CommandLine commandLine) {
  ProgramState state(toolkit, system);
  StartUp(state, commandLine);
  RunEventLoop(state);
  return ShutDown(state);
}

}  // namespace orvel
