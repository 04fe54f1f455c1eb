// The one state record of a run: made by start-up, handed to every handler.
// It and the program's numbers live in core/ because notes/ and ui/ need
// them as much as app/ does, and app/, which starts those, must stay on top
// of them rather than be included from below.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/toolkit.h"
#include "core/version.h"
#include "settings/settings_store.h"

namespace orvel {

// The program's numbered windows, controls, fonts and timers.
inline constexpr int kMainWindow = 0;
inline constexpr int kFindWindow = 33;
inline constexpr int kEditor = 11;
inline constexpr int kFindWhatLabel = 113;
inline constexpr int kMatchLabel = 111;
inline constexpr int kFindField = 101;
inline constexpr int kFindButton = 105;
inline constexpr int kCancelButton = 107;
inline constexpr int kNoteFont = 1;
inline constexpr int kSaveTimer = 1;
inline constexpr int kSavePeriod = 800;  // milliseconds
// While disk work runs aside, this timer looks for its end.
inline constexpr int kErrandTimer = 2;
inline constexpr int kErrandPeriod = 15;  // milliseconds
// Leaving a note waits this long at most for its disk (the write in flight
// and the last save); a disk that has not answered by then is taken for
// one that cannot be written.
inline constexpr std::int64_t kLeaveWait = 3000;  // milliseconds
// A note that another program holds without sharing its deletion cannot
// be replaced: each tick's save tries again. Once saves have found it held
// this long, the save writes it in place from its whole copy; leaving the
// note does so at once.
inline constexpr std::int64_t kHeldWait = 5000;  // milliseconds
// A place for a rescue copy, or the settings file at the end, that has not
// answered within this long is passed over.
inline constexpr std::int64_t kPlaceWait = 1000;  // milliseconds

// The version of the note that the editor's text last matched on disk: as
// it was loaded, or as Orvel wrote it. A file whose stamp differs was
// written by someone else since, unless its bytes still hash the same.
struct NoteVersion {
  bool known = false;
  FileStamp stamp;
  std::uint64_t hash = 0;
  // A version by someone else that the editor could not hold whole; it is
  // not read again until it changes once more.
  FileStamp passedOver;
  friend bool operator==(const NoteVersion&, const NoteVersion&) = default;
};

struct ProgramState;

// Disk work for a note (a save, a look for another writer) running aside,
// so that the window's thread never waits on a disk. At most one per file
// is in flight: two writes of one file never overlap.
struct Errand {
  Text path;  // the note it reads or writes
  std::shared_ptr<AsideWork> work;
  // On the window's thread, once the work is done, while that note is the
  // one shown: what the work found becomes the program's.
  std::function<void(ProgramState&)> finish;
  bool hung = false;  // a wait for it ran out: its disk does not answer
};

// The note's bytes as Orvel last loaded or wrote them, and the editor's
// text as it was read back then. A save writes these bytes again wherever
// the text is unchanged: line breaks, the UTF-8 mark and every character
// stay as the file had them.
struct NoteImage {
  std::string bytes;
  Text shown;
};

struct ProgramState {
  ProgramState(Toolkit& toolkitIn, System& systemIn) : toolkit(toolkitIn), system(systemIn) {}

  Toolkit& toolkit;
  System& system;
  SettingsStore settings;

  Text dataFolder;
  Text notePath;   // the note named for loading and saving
  Text shownPath;  // the note whose whole text the editor holds; empty before the first load
  NoteVersion version;  // of the note shown
  NoteImage image;      // of the note shown
  // A new note that start-up showed because the remembered one could not
  // be opened: it becomes the remembered note (kNoteSetting) only once the
  // user changes it, so that the other one comes back with its drive.
  Text rememberOnChange;
  Text themeName;
  Colour digitColour = 0;

  std::int32_t savedLength = 0;      // text length at the last load or save
  std::int32_t lastChangeCheck = 0;  // clock at the last change that was measured
  std::int32_t searchStart = 0;
  std::uint64_t changes = 0;  // the editor's changes so far, counted by TrackChange

  std::vector<Errand> errands;  // in flight, the oldest first
  // The note that saves found held by another program, and since when
  // (the system's clock at the first of them); empty once a save went
  // through.
  Text heldPath;
  std::int64_t heldSince = 0;
  std::shared_ptr<AsideWork> settingsWrite;  // the last write of the settings file

  bool marked = false;        // the editor holds changes that are not on disk
  bool titleMarked = false;   // the title shows the marker
  bool warningOpen = false;   // a size warning is on screen
  bool highlighterOn = false;
  bool paintDigits = false;  // the note shown is one whose digits are painted

  // Called once a note's text is in the editor, for what shows it (the
  // digit highlighter follows paintDigits).
  std::function<void()> noteShown;
};

}  // namespace orvel
