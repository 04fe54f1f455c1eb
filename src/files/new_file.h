// A new file that never writes over anything: made under the first of a
// row of names that nothing stands at.
#pragma once

#include <functional>
#include <memory>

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
// has `fill` write it. The file is filled and flushed under a temporary
// name first (TemporaryPath) and only then given its own name, in one
// step that reaches the disk: a power cut leaves it whole or not at all.
// Nothing is left of a file that `fill` could not write. The path made,
// or empty when no file could be made or filled.
Text MakeNewFile(System& system, const std::function<Text(int)>& nameFor, const std::function<bool(File&)>& fill,
                 NewFileAccess access);

// A name of Orvel's own beside the file: ".name" and the ending. Where
// that would pass the longest name file systems take, the end of the
// file's name gives way to "~" and a number made from the whole name, so
// that two files still get two names.
Text OwnPathBeside(const Text& path, TextView ending);

// Sixteen hexadecimal digits made from the text (FNV-1a of its UTF-8):
// two texts, two marks, as near as a name needs.
Text HashMark(TextView text);

// Where the bytes of a file wait until they are whole and flushed:
// ".name.orvel-save" beside it. Only Orvel makes such names.
Text TemporaryPath(const Text& path);

// Opens the temporary file new: never opened when something of that name
// is there and never through a link. One left by a save that was cut
// short (a kill, a crash) is removed first; removing a link that someone
// put there removes the link, not what it points to. `ownerOnly` keeps
// the words in it from anybody else until they reach their file.
std::unique_ptr<File> OpenOwnFile(System& system, const Text& temp, bool ownerOnly);

}  // namespace orvel
