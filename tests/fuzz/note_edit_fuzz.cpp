// A file of arbitrary bytes, shown by a model editor (every CR LF, CR and LF
// one line break; in half the runs a paragraph separator too) and edited
// once: the bytes saved must show exactly the edited text, and differ from
// the loaded bytes in one place no larger than the edit, a character's
// bytes to spare on each side. Without an edit they are the loaded bytes.
// A second edit elsewhere before the same save still gives the right text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "notes/note_encoder.h"
#include "notes/note_text.h"

namespace {

using orvel::Text;
using orvel::TextView;

bool IsBreak(TextView text, std::size_t at, bool separatorBreaks, std::size_t& units) {
  if (text.substr(at, 2) == u"\r\n") {
    units = 2;
    return true;
  }
  units = 1;
  return text[at] == u'\r' || text[at] == u'\n' || (separatorBreaks && text[at] == u'\u2029');
}

std::size_t Utf8Size(char16_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c >= 0xD800 && c <= 0xDBFF) return 4;
  if (c >= 0xDC00 && c <= 0xDFFF) return 0;
  return 3;
}

// What the model editor gives back for a whole text.
Text Shown(TextView text, bool separatorBreaks) {
  Text shown;
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size(); i += units) {
    if (IsBreak(text, i, separatorBreaks, units)) {
      shown += u"\r\n";
    } else {
      shown.push_back(text[i]);
    }
  }
  return shown;
}

// The byte offset in the file of a place in the shown text.
std::size_t ByteAt(TextView text, std::size_t markSize, bool separatorBreaks, std::size_t shownAt) {
  std::size_t shown = 0, bytes = markSize, units = 0;
  for (std::size_t i = 0; i < text.size() && shown < shownAt; i += units) {
    if (IsBreak(text, i, separatorBreaks, units)) {
      shown += 2;
    } else {
      shown += 1;
    }
    for (std::size_t k = i; k < i + units; ++k) bytes += Utf8Size(text[k]);
  }
  return bytes;
}

// Not inside a CR LF or a pair of surrogates.
std::size_t Snap(TextView shown, std::size_t at) {
  at = std::min(at, shown.size());
  if (at > 0 && at < shown.size() && shown[at - 1] == u'\r' && shown[at] == u'\n') --at;
  if (at > 0 && at < shown.size() && shown[at] >= 0xDC00 && shown[at] <= 0xDFFF) --at;
  return at;
}

std::size_t CommonPrefix(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const bool separatorBreaks = data[0] & 1;
  const std::size_t startPick = data[1] | (data[2] << 8), lengthPick = data[3];
  const std::size_t typedSize = std::min<std::size_t>(data[4] % 8, size - 5);
  // The typed text: letters, Enter, a no-break space, a separator, an emoji.
  static const char16_t* const kKeys[] = {u"a", u"\r\n", u"\u00A0", u"\u2029", u"\U0001F600", u"\r\n", u"z", u"\t"};
  Text typed;
  for (std::size_t i = 0; i < typedSize; ++i) typed += kKeys[data[5 + i] % 8];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 5 + typedSize), size - 5 - typedSize);

  const orvel::Charset& legacy = orvel::Windows1252();
  // UTF-8 files; the other encodings have a target of their own.
  const orvel::DecodedNote note = orvel::DecodeNoteFile(bytes, legacy);
  if (!note.whole || note.encoding != orvel::NoteEncoding::Utf8) return 0;
  const std::size_t markSize = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  const Text shown = Shown(note.text, separatorBreaks);
  if (!orvel::ShownMatchesFile(bytes, shown, legacy)) __builtin_trap();

  const std::size_t start = Snap(shown, shown.empty() ? 0 : startPick % (shown.size() + 1));
  const std::size_t end = Snap(shown, start + lengthPick % 16);
  const Text typedShown = Shown(typed, separatorBreaks);
  Text now = shown;
  now.replace(start, std::max(end, start) - start, typedShown);

  const auto saved = orvel::EncodeEditedNote(bytes, shown, now, legacy);
  if (!saved) __builtin_trap();
  const orvel::DecodedNote again = orvel::DecodeNoteFile(*saved, legacy);
  if (!again.whole || Shown(again.text, separatorBreaks) != now) __builtin_trap();
  if (now == shown && *saved != bytes) __builtin_trap();

  // A second edit elsewhere before the same save: the text is still right.
  Text twice = now;
  const std::size_t second = Snap(twice, twice.empty() ? 0 : (startPick * 7 + lengthPick) % (twice.size() + 1));
  twice.insert(second, typedShown);
  const auto savedTwice = orvel::EncodeEditedNote(bytes, shown, twice, legacy);
  if (!savedTwice) __builtin_trap();
  const orvel::DecodedNote both = orvel::DecodeNoteFile(*savedTwice, legacy);
  if (!both.whole || Shown(both.text, separatorBreaks) != twice) __builtin_trap();

  // One changed place, of about the edit's size.
  const std::size_t same = CommonPrefix(bytes, *saved);
  std::size_t sameAtEnd = 0;
  while (sameAtEnd < std::min(bytes.size(), saved->size()) - same &&
         bytes[bytes.size() - 1 - sameAtEnd] == (*saved)[saved->size() - 1 - sameAtEnd]) {
    ++sameAtEnd;
  }
  const std::size_t removed = bytes.size() - same - sameAtEnd;
  const std::size_t editBytes = ByteAt(note.text, markSize, separatorBreaks, std::max(end, start)) -
                                ByteAt(note.text, markSize, separatorBreaks, start);
  constexpr std::size_t kSpare = 2 * 4;
  if (removed > editBytes + kSpare) __builtin_trap();
  const std::size_t added = saved->size() - same - sameAtEnd;
  if (added > 4 * typed.size() + 3 + kSpare) __builtin_trap();
  return 0;
}
