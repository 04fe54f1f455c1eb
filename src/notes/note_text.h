// A note's text and the bytes of its file: decoding what a load reads, and
// encoding a text written afresh.
#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

namespace orvel {

struct DecodedNote {
  Text text;
  // The editor can hold all of the file: no UTF-16 or UTF-32 mark, no zero
  // byte, valid UTF-8 throughout. Saving a file that is not whole would
  // destroy what the editor never showed.
  bool whole = true;
};

// A UTF-8 mark is skipped; the rest decoded as UTF-8, line breaks as they
// are.
DecodedNote DecodeNoteFile(std::string_view bytes);

// The editor's text as the file holds it: UTF-8, no mark (unless the text
// starts with U+FEFF, which a load would take for one).
std::string EncodeNoteFile(TextView text);

// The UTF-8 mark, which a load skips.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
bool StartsWithUtf8Mark(std::string_view bytes);

}  // namespace orvel
