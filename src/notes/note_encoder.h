// The byte-preserving save: the bytes of a note file after an edit, the
// bytes the user did not change kept as the file had them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace orvel {

// Whether the editor, showing `shown` for a file of these bytes, holds every
// character of it: the texts agree character for character, and each line
// break the editor shows (CR LF) stands for one break of the file, however
// the file writes it (LF, CR LF, CR, a paragraph separator...). Only then
// can a save give back the bytes the user did not change.
bool ShownMatchesFile(std::string_view bytes, TextView shown);

// The bytes of a file that showed as `shown` when it held `bytes`, now that
// the editor shows `now`: the bytes before and after the part that changed
// stay as they were, line breaks and the UTF-8 mark included; the changed
// part is written afresh, each line break in the file's most frequent style
// (CR LF in a file without one). Nothing when `shown` does not match the
// bytes.
std::optional<std::string> EncodeEditedNote(std::string_view bytes, TextView shown, TextView now);

}  // namespace orvel
