// The find window: a small always-on-top window with the search text.
#pragma once

#include <functional>
#include <vector>

#include "core/program_state.h"

namespace orvel {

// The find window's inner size and its controls, in the order they are
// made, at `dpi`: the layout drawn at 96 dpi, scaled, and widened where a
// text, measured in the font it is shown in, would not fit.
struct FindLayout {
  int innerWidth = 0, innerHeight = 0;
  std::vector<ControlSpec> controls;
};
FindLayout LayOutFindWindow(int dpi, const std::function<TextSize(const Text&)>& measure);

// Builds the find window hidden, centred on the primary screen.
void BuildFindWindow(ProgramState& state);

// Shows and activates the find window, selects its search text and starts
// the search over from the beginning of the note.
void ShowFind(ProgramState& state);

// Hides the find window; nothing else changes.
void HideFind(ProgramState& state);

// Counts the search text in the note, shows the count, and selects the next
// match from the search start on; at the end a tone, and the next search
// starts at the beginning.
void FindNext(ProgramState& state);

// The search text as typed, with "\n" as a line break (CR, as the editor
// holds one) and then "\t" as a tab. Nothing else is translated.
Text TranslateEscapes(TextView typed);

// Occurrences of `search` in `text` without overlap, both already in one
// letter case. An empty search text counts none.
int CountMatches(TextView text, TextView search);

// "1 match", otherwise "N matches".
Text MatchLabelText(int count);

}  // namespace orvel
