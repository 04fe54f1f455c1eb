// Every way a user leaves the note shown, as a table for the tests of what
// leaving a note keeps, and the note they leave: one on a USB stick.
// The ways that open another note open kOtherNote.
#pragma once

#include "harness.h"
#include "notes/note_load.h"

namespace orvel {

inline const Text kStick = u"D:\\stick";
inline const Text kStickNote = u"D:\\stick\\trip.txt";
inline const Text kOtherNote = u"C:\\notes\\other.txt";
// The name of its rescue copy, made at the fake's time.
inline const Text kCopyName = u"trip (not saved 2018-03-07 14-05-09).txt";

// The note on the stick, shown and settled; another one on the fast disk.
inline void ShowNoteOnStick(Harness& h) {
  h.system.AddFolder(u"D:");
  h.system.AddFolder(kStick);
  h.Put(kStickNote, "old");
  h.Put(kOtherNote, "other");
  h.Start({kStickNote});
  h.Settle();
}

struct LeavingWay {
  const char* name;
  void (*leave)(Harness&);
  bool ends;  // the program ends: the settings name the note to show next
};

inline const LeavingWay kLeavingWays[] = {
    {"new note", [](Harness& h) { NewNote(h.state); }, false},
    {"open dialog",
     [](Harness& h) {
       h.toolkit.AnswerDialogs([](const OpenDialogSpec&) { return kOtherNote; });
       OpenNote(h.state);
     },
     false},
    {"drop", [](Harness& h) { h.toolkit.DropFiles({kOtherNote}); }, false},
    {"close", [](Harness& h) { EXPECT_EQ(h.Close(), 0); }, true},
    // A termination signal reaches the program as the session's end does.
    {"end of the session, or a termination signal", [](Harness& h) { h.toolkit.EndSession(); }, true},
};

}  // namespace orvel
