// Random bytes made into a file of one encoding (UTF-8 with or without the
// mark, UTF-16 LE or BE with or without it, 8-bit Windows-1252), shown by a
// model editor (every CR LF, CR and LF one line break) and edited once.
// The file is refused, or the bytes saved show exactly the edited text and
// equal the loaded bytes outside the edit (a character's bytes to spare on
// each side). A file whose encoding cannot hold what was typed changes
// encoding in one of two ways only: UTF-16 without a mark gets one, 8-bit
// becomes UTF-8 with the mark; the bytes are then compared with the file as
// that encoding has it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "notes/note_encoder.h"
#include "notes/note_text.h"

namespace {

using orvel::DecodedNote;
using orvel::NoteEncoding;
using orvel::Text;
using orvel::TextView;

const orvel::Charset& kLegacy = orvel::Windows1252();

bool IsBreak(TextView text, std::size_t at, std::size_t& units) {
  units = text.substr(at, 2) == u"\r\n" ? 2 : 1;
  return text[at] == u'\r' || text[at] == u'\n';
}

Text Shown(TextView text) {
  Text shown;
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size(); i += units) {
    if (IsBreak(text, i, units)) {
      shown += u"\r\n";
    } else {
      shown.push_back(text[i]);
    }
  }
  return shown;
}

// The byte offset in the file of a place in the shown text.
std::size_t ByteAt(const DecodedNote& note, std::size_t shownAt) {
  std::size_t shown = 0, bytes = note.markSize, units = 0;
  for (std::size_t i = 0; i < note.text.size() && shown < shownAt; i += units) {
    shown += IsBreak(note.text, i, units) ? 2 : 1;
    for (std::size_t k = i; k < i + units; ++k) bytes += orvel::CodeUnitBytes(note, kLegacy, k);
  }
  return bytes;
}

// Not between the halves of a pair of surrogates, nor inside a CR LF. A
// lone second half (a UTF-16 file may hold one) is a character of its own:
// stepping back over it could land inside the CR LF before it.
std::size_t Snap(TextView shown, std::size_t at) {
  at = std::min(at, shown.size());
  auto high = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  auto low = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  if (at > 0 && at < shown.size() && low(shown[at]) && high(shown[at - 1])) --at;
  if (at > 0 && at < shown.size() && shown[at - 1] == u'\r' && shown[at] == u'\n') --at;
  return at;
}

// The file as the encoding chosen has the random bytes.
std::string FileOf(unsigned pick, std::string_view random) {
  std::string file;
  switch (pick % 7) {
    case 0: return std::string(random);
    case 1: return "\xEF\xBB\xBF" + std::string(random);
    case 2: return "\xFF\xFE" + std::string(random);
    case 3: return "\xFE\xFF" + std::string(random);
    case 4:  // UTF-16 LE without a mark: every other byte zero
      for (const char c : random) file += std::string{c, '\0'};
      return file;
    case 5:
      for (const char c : random) file += std::string{'\0', c};
      return file;
    default:  // 8-bit: no zero byte, and one byte that UTF-8 never has
      for (const char c : random) file.push_back(c == '\0' ? ' ' : c);
      return file + "\xFF";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const std::size_t startPick = data[1] | (data[2] << 8), lengthPick = data[3];
  const std::size_t typedSize = std::min<std::size_t>(data[4] % 8, size - 5);
  // Letters of every reach: ASCII, Latin-1, Windows-1252's own, one past
  // U+00FF, one beyond the first plane, and Enter.
  static const char16_t* const kKeys[] = {u"a", u"\r\n", u"\u00E9", u"\u20AC", u"\u2713", u"\U0001F600", u"z", u"\t"};
  Text typed;
  for (std::size_t i = 0; i < typedSize; ++i) typed += kKeys[data[5 + i] % 8];
  const std::string bytes =
      FileOf(data[0], std::string_view(reinterpret_cast<const char*>(data + 5 + typedSize), size - 5 - typedSize));

  const DecodedNote note = orvel::DecodeNoteFile(bytes, kLegacy);
  if (!note.whole) return 0;  // refused: nothing is ever written over it
  const Text shown = Shown(note.text);
  if (!orvel::ShownMatchesFile(bytes, shown, kLegacy)) __builtin_trap();
  if (orvel::EncodeEditedNote(bytes, shown, shown, kLegacy) != bytes) __builtin_trap();

  const std::size_t start = Snap(shown, shown.empty() ? 0 : startPick % (shown.size() + 1));
  const std::size_t end = std::max(start, Snap(shown, start + lengthPick % 16));
  Text now = shown;
  now.replace(start, end - start, Shown(typed));

  const auto saved = orvel::EncodeEditedNote(bytes, shown, now, kLegacy);
  if (!saved) __builtin_trap();
  const DecodedNote again = orvel::DecodeNoteFile(*saved, kLegacy);
  if (!again.whole || Shown(again.text) != now) __builtin_trap();

  // The loaded bytes as the saved file's encoding has them.
  std::string before = bytes;
  DecodedNote was = note;
  const bool sameEncoding = again.encoding == note.encoding && again.markSize == note.markSize;
  const bool gotMark = again.markSize != 0 && note.markSize == 0 && !now.empty() && now.front() == u'\uFEFF';
  if (!sameEncoding && !gotMark && !saved->empty()) {
    if (note.encoding == NoteEncoding::Legacy && again.encoding == NoteEncoding::Utf8 && again.markSize == 3) {
      before = "\xEF\xBB\xBF" + orvel::TextToUtf8(note.text);
    } else if (note.markSize == 0 && again.encoding == note.encoding && again.markSize == 2) {
      before = std::string(orvel::MarkOf(note.encoding)) + bytes;
    } else if (note.encoding != NoteEncoding::Legacy || again.encoding != NoteEncoding::Utf8) {
      // (8-bit bytes that an edit left reading the same as UTF-8 stay.)
      __builtin_trap();
    }
    was = orvel::DecodeNoteFile(before, kLegacy);
  }
  // One changed place, of about the edit's size.
  std::size_t same = 0;
  while (same < before.size() && same < saved->size() && before[same] == (*saved)[same]) ++same;
  std::size_t sameAtEnd = 0;
  while (sameAtEnd < std::min(before.size(), saved->size()) - same &&
         before[before.size() - 1 - sameAtEnd] == (*saved)[saved->size() - 1 - sameAtEnd]) {
    ++sameAtEnd;
  }
  constexpr std::size_t kSpare = 2 * 4;
  const std::size_t removed = before.size() - same - sameAtEnd;
  if (was.whole && removed > ByteAt(was, end) - ByteAt(was, start) + kSpare) __builtin_trap();
  const std::size_t added = saved->size() - same - sameAtEnd;
  if (added > 4 * typed.size() + 3 + kSpare) __builtin_trap();
  return 0;
}
