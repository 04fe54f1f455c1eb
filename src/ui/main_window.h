// The main window: the editor that fills it, the note font and the themes.
#pragma once

#include "core/program_state.h"

namespace orvel {

struct Theme {
  const char16_t* name;
  Colour background, text, digits;
};
inline constexpr Theme kBrightTheme{u"bright", 0xFEFEFE, 0x010101, 0x5020F0};
inline constexpr Theme kDarkTheme{u"dark", 0x4A4540, 0xFEFEFE, 0xCCAA77};

// Opens the main window at outer (x, y) with the inner size given, loads the
// note font, creates the editor over the whole inner area and shows the
// stored theme.
void BuildMainWindow(ProgramState& state, int x, int y, int innerWidth, int innerHeight);

// Where a window would stand, and the screens it could stand on.
struct ScreenPlace {
  Rect outer;    // the whole window, frame and caption included
  Rect caption;  // the strip the user takes to move it
};

// The window asked for, moved (and shrunk where it must) so that the user
// sees all of it: it stays on the screen it opens on (the work area that
// holds most of it; where none does, the one nearest its caption, the
// first of equals), wholly inside that work area and as near its place as
// it fits there, and keeps its size unless it is larger than that work
// area. A window partly off an edge would come back a little further off
// at every start on a scaled screen, and a default place made for one
// screen size may be half off another. No screen known: kept as asked.
WindowSpec KeepOnAScreen(WindowSpec asked, const ScreenPlace& place, const std::vector<Rect>& workAreas);

// The smallest inner size the main window opens with or is remembered at,
// at 96 dpi: room for its caption and a few lines of the note.
inline constexpr int kSmallestInnerWidth = 240;
inline constexpr int kSmallestInnerHeight = 72;

// One side of the main window's inner size as it opens: `value` where it is
// usable, `fallback` where it is no size at all (no number, zero, negative,
// or larger than any screen), and `smallest` where it is a size too small
// to see or use.
std::int32_t UsableInnerSize(std::int32_t value, std::int32_t fallback, std::int32_t smallest);

// "bright" becomes "dark"; anything else becomes "bright".
void ToggleTheme(ProgramState& state);

// The editor takes the main window's inner size, whichever window resized.
void FitEditor(ProgramState& state);

// Focus to the editor; the inner size nudged one pixel down and back.
void SettleLayout(ProgramState& state);

// The editor accepts dropped file lists.
void EnableNoteDrop(ProgramState& state);

}  // namespace orvel
