// A new file that never writes over anything: made under the first of a
// row of names that nothing stands at.
#pragma once

#include <functional>

#include "platform/system.h"

namespace orvel {

// How many names a new file tries: "name", then "name (2)" and so on.
inline constexpr int kMostNameAttempts = 100;

// Who may read a file Orvel makes.
enum class NewFileAccess {
  Default,    // as any new file (a new note)
  OwnerOnly,  // its owner only (a copy of a note, until it is given the note's rights)
};

// Makes a new file under the first of nameFor(1), nameFor(2), ... that
// nothing stands at, never over anything and never through a link, and
// has `fill` write it. Nothing is left of a file that `fill` could not
// write. The path made, or empty when no file could be made or filled.
Text MakeNewFile(System& system, const std::function<Text(int)>& nameFor, const std::function<bool(File&)>& fill,
                 NewFileAccess access);

}  // namespace orvel
