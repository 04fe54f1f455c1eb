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
// can a save give back the bytes the user did not change. A legacy file's
// bytes are read in `legacy`.
bool ShownMatchesFile(std::string_view bytes, TextView shown, const Charset& legacy);

// The bytes of a file that showed as `shown` when it held `bytes`, now that
// the editor shows `now`: the bytes before and after the part that changed
// stay as they were, line breaks and the mark included; the changed part is
// written afresh in the file's encoding, each line break in the file's most
// frequent style (CR LF in a file without one). Where the encoding cannot
// hold the new text, a UTF-16 file without a mark gets one, and a legacy
// file is written as UTF-8 with the mark from then on, its untouched line
// breaks still kept. Nothing when `shown` does not match the bytes.
std::optional<std::string> EncodeEditedNote(std::string_view bytes, TextView shown, TextView now,
                                            const Charset& legacy);

}  // namespace orvel
