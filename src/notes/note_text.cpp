#include "notes/note_text.h"

#include <cstddef>

namespace orvel {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kUtf16LeMark = "\xFF\xFE"sv;
constexpr std::string_view kUtf16BeMark = "\xFE\xFF"sv;

bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && bytes.substr(0, prefix.size()) == prefix;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The UTF-8 bytes of one code unit of a well-formed text: a pair of
// surrogates takes four, all on its first half.
std::size_t Utf8Size(char16_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (IsHighSurrogate(c)) return 4;
  if (IsLowSurrogate(c)) return 0;
  return 3;
}

bool IsUtf8(std::string_view bytes, Text& text) {
  text = Utf8ToText(bytes);
  // Malformed UTF-8 decodes to U+FFFD; an encoded U+FFFD survives the trip.
  return TextToUtf8(text) == bytes;
}

Text Utf16Units(std::string_view bytes, bool bigEndian) {
  Text text(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]), second = static_cast<unsigned char>(bytes[2 * i + 1]);
    text[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  return text;
}

// UTF-16 with no mark, where nothing else could be meant: an even size,
// and every other byte zero, the others not (the high bytes of the first
// 256 characters). Nothing where the bytes are not so.
std::optional<NoteEncoding> UnmarkedUtf16(std::string_view bytes) {
  if (bytes.empty() || bytes.size() % 2 != 0) return std::nullopt;
  bool little = true, big = true;
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    little = little && bytes[i] != '\0' && bytes[i + 1] == '\0';
    big = big && bytes[i] == '\0' && bytes[i + 1] != '\0';
  }
  if (little) return NoteEncoding::Utf16Le;
  if (big) return NoteEncoding::Utf16Be;
  return std::nullopt;
}

DecodedNote Refused() {
  DecodedNote note;
  note.whole = false;
  return note;
}

DecodedNote DecodeUtf16(std::string_view bytes, NoteEncoding encoding, std::size_t markSize) {
  const std::string_view body = bytes.substr(markSize);
  if (body.size() % 2 != 0) return Refused();
  DecodedNote note;
  note.encoding = encoding;
  note.markSize = markSize;
  note.text = Utf16Units(body, encoding == NoteEncoding::Utf16Be);
  // The editor holds no zero character.
  if (note.text.find(u'\0') != Text::npos) return Refused();
  return note;
}

}  // namespace

bool StartsWithUtf8Mark(std::string_view bytes) { return StartsWith(bytes, kUtf8Mark); }

std::string_view MarkOf(NoteEncoding encoding) {
  switch (encoding) {
    case NoteEncoding::Utf8: return kUtf8Mark;
    case NoteEncoding::Utf16Le: return kUtf16LeMark;
    case NoteEncoding::Utf16Be: return kUtf16BeMark;
    case NoteEncoding::Legacy: break;
  }
  return {};
}

DecodedNote DecodeNoteFile(std::string_view bytes, const Charset& legacy) {
  // UTF-32 marks (FF FE 00 00 begins like UTF-16 LE's): no note.
  if (StartsWith(bytes, "\xFF\xFE\0\0"sv) || StartsWith(bytes, "\0\0\xFE\xFF"sv)) return Refused();
  if (StartsWith(bytes, kUtf16LeMark)) return DecodeUtf16(bytes, NoteEncoding::Utf16Le, kUtf16LeMark.size());
  if (StartsWith(bytes, kUtf16BeMark)) return DecodeUtf16(bytes, NoteEncoding::Utf16Be, kUtf16BeMark.size());
  const bool zeroByte = bytes.find('\0') != std::string_view::npos;
  if (zeroByte) {
    const std::optional<NoteEncoding> utf16 = UnmarkedUtf16(bytes);
    return utf16 ? DecodeUtf16(bytes, *utf16, 0) : Refused();
  }
  DecodedNote note;
  if (StartsWithUtf8Mark(bytes)) {
    // A mark says UTF-8: what is not is a damaged file, not another charset.
    note.markSize = kUtf8Mark.size();
    return IsUtf8(bytes.substr(note.markSize), note.text) ? note : Refused();
  }
  if (IsUtf8(bytes, note.text)) return note;
  // Bytes of an older program: every one must come back as it was.
  std::optional<Text> text = legacy.Decode(bytes);
  if (!text || legacy.Encode(*text) != bytes || text->find(u'\0') != Text::npos) return Refused();
  note.encoding = NoteEncoding::Legacy;
  note.text = std::move(*text);
  note.singleBytes = note.text.size() == bytes.size();
  return note;
}

std::size_t CodeUnitBytes(const DecodedNote& note, const Charset& legacy, std::size_t i) {
  const TextView text = note.text;
  switch (note.encoding) {
    case NoteEncoding::Utf8: return Utf8Size(text[i]);
    case NoteEncoding::Utf16Le:
    case NoteEncoding::Utf16Be: return 2;
    case NoteEncoding::Legacy: break;
  }
  if (note.singleBytes) return 1;
  // A character set of one and two bytes a character: each is asked.
  if (IsLowSurrogate(text[i]) && i > 0 && IsHighSurrogate(text[i - 1])) return 0;
  const std::size_t units = IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
  const std::optional<std::string> bytes = legacy.Encode(text.substr(i, units));
  return bytes ? bytes->size() : 0;
}

std::optional<std::string> EncodeText(NoteEncoding encoding, const Charset& legacy, TextView text) {
  switch (encoding) {
    case NoteEncoding::Utf8: return TextToUtf8(text);
    case NoteEncoding::Utf16Le:
    case NoteEncoding::Utf16Be: {
      std::string bytes;
      bytes.reserve(text.size() * 2);
      for (const char16_t c : text) {
        const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
        bytes.push_back(encoding == NoteEncoding::Utf16Be ? high : low);
        bytes.push_back(encoding == NoteEncoding::Utf16Be ? low : high);
      }
      return bytes;
    }
    case NoteEncoding::Legacy: break;
  }
  return legacy.Encode(text);
}

std::string EncodeNoteFile(TextView text) {
  // A load skips one UTF-8 mark, so a text that starts with the character
  // of the mark (U+FEFF) gets a mark of its own in front, or the character
  // would be gone after one save and load.
  if (!text.empty() && text.front() == u'\uFEFF') return std::string(kUtf8Mark) + TextToUtf8(text);
  return TextToUtf8(text);
}

}  // namespace orvel
