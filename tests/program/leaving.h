// Every way a user leaves the note shown, as a table for the tests of what
// leaving a note keeps. Those that open another note open kOtherNote.
#pragma once

#include "harness.h"
#include "notes/note_load.h"

namespace orvel {

inline const Text kOtherNote = u"C:\\notes\\other.txt";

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
