#include "notes/note_text.h"

#include <cstddef>

namespace orvel {

namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool StartsWithUtf8Mark(std::string_view bytes) { return StartsWith(bytes, kUtf8Mark); }

DecodedNote DecodeNoteFile(std::string_view bytes) {
  using namespace std::string_view_literals;
  DecodedNote note;
  // UTF-16 and UTF-32 marks: the text is not UTF-8 at all.
  if (StartsWith(bytes, "\xFF\xFE"sv) || StartsWith(bytes, "\xFE\xFF"sv) ||
      StartsWith(bytes, "\x00\x00\xFE\xFF"sv)) {
    note.whole = false;
  } else if (StartsWithUtf8Mark(bytes)) {
    bytes.remove_prefix(kUtf8Mark.size());
  }
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string_view::npos) {
    note.whole = false;
    bytes = bytes.substr(0, zero);
  }
  note.text = Utf8ToText(bytes);
  // Malformed UTF-8 decodes to U+FFFD; an encoded U+FFFD survives the trip.
  if (note.whole && TextToUtf8(note.text) != bytes) note.whole = false;
  return note;
}

std::string EncodeNoteFile(TextView text) {
  // A load skips one UTF-8 mark, so a text that starts with the character
  // of the mark (U+FEFF) gets a mark of its own in front, or the character
  // would be gone after one save and load.
  if (!text.empty() && text.front() == u'\uFEFF') return std::string(kUtf8Mark) + TextToUtf8(text);
  return TextToUtf8(text);
}

}  // namespace orvel
