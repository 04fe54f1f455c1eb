#include "notes/note_encoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvel {
namespace {

using namespace std::string_literals;

// The bytes a save writes for a file that the editor showed as `shown`
// (every line break as CR LF) and now shows as `now`: only what changed is
// written afresh.
TEST(EncodeEditedNote, WritesOnlyWhatTheUserChanged) {
  const struct {
    const char* name;
    std::string file;
    Text shown, now;
    std::optional<std::string> saved;  // nothing: the editor does not hold the file whole
  } cases[] = {
      {"nothing changed: CR CR LF and all", "a\r\r\nb\n", u"a\r\nb\r\n", u"a\r\nb\r\n", "a\r\r\nb\n"},
      {"LF, an edit at the start", "a\nb\n", u"a\r\nb\r\n", u"Xa\r\nb\r\n", "Xa\nb\n"},
      {"CR, an edit in the middle", "ab\rcd\r", u"ab\r\ncd\r\n", u"ab\r\ncXd\r\n", "ab\rcXd\r"},
      {"CR LF, an edit at the end", "a\r\nb", u"a\r\nb", u"a\r\nb!", "a\r\nb!"},
      {"LF, Enter takes LF", "a\nb", u"a\r\nb", u"a\r\n\r\nb", "a\n\nb"},
      {"CR, Enter takes CR", "one\rtwo\r", u"one\r\ntwo\r\n", u"on\r\ne\r\ntwo\r\n", "on\re\rtwo\r"},
      {"CR LF, Enter takes CR LF", "a\r\nb", u"a\r\nb", u"a\r\n\r\nb", "a\r\n\r\nb"},
      {"mixed, each break stays", "one\ntwo\r\nthree\rfour\n", u"one\r\ntwo\r\nthree\r\nfour\r\n",
       u"one\r\ntWo\r\nthree\r\nfour\r\n", "one\ntWo\r\nthree\rfour\n"},
      {"mixed, Enter takes the most frequent", "a\nb\nc\r\nd\re", u"a\r\nb\r\nc\r\nd\r\ne",
       u"a\r\nb\r\nc\r\nd\r\n\r\ne", "a\nb\nc\r\nd\n\re"},
      {"no break at all, Enter takes CR LF", "one line", u"one line", u"one\r\n line", "one\r\n line"},
      {"a deletion across a break", "a\nb\r\nc", u"a\r\nb\r\nc", u"ab\r\nc", "ab\r\nc"},
      {"the UTF-8 mark stays", "\xEF\xBB\xBFhi\n", u"hi\r\n", u"Xhi\r\n", "\xEF\xBB\xBFXhi\n"},
      {"the mark stays when all is deleted", "\xEF\xBB\xBFhi", u"hi", u"", "\xEF\xBB\xBF"},
      {"characters beyond the first plane", "\xF0\x9F\x98\x80\nx", u"\U0001F600\r\nx",
       u"\U0001F600\r\n\U0001F600x", "\xF0\x9F\x98\x80\n\xF0\x9F\x98\x80x"},
      {"one such character for another: its first half is the same", "a\xF0\x9F\x98\x80", u"a\U0001F600",
       u"a\U0001F601", "a\xF0\x9F\x98\x81"},
      {"a paragraph separator shown as a break stays", "a\xE2\x80\xA9" "b", u"a\r\nb", u"a\r\nb\r\n",
       "a\xE2\x80\xA9" "b\r\n"},
      {"a text starting with U+FEFF gets a mark", "hi", u"hi", u"\uFEFFhi", "\xEF\xBB\xBF\xEF\xBB\xBFhi"},
      {"a marked file starting with U+FEFF gets no second mark", "\xEF\xBB\xBFhi", u"hi", u"\uFEFFhi",
       "\xEF\xBB\xBF\xEF\xBB\xBFhi"},
      {"several edits: the lines between keep their breaks", "a\nb\r\nc\rd\n", u"a\r\nb\r\nc\r\nd\r\n",
       u"A\r\nb\r\nc\r\nD\r\n", "A\nb\r\nc\rD\n"},
      {"several edits, lines added between: the kept lines stay", "a\nb\r\nc\n", u"a\r\nb\r\nc\r\n",
       u"A\r\nx\r\nb\r\nC\r\n", "A\nx\nb\r\nC\n"},
      {"several edits: a changed line keeps its own break", "A1\r\nkeep\nB1\nz\n", u"A1\r\nkeep\r\nB1\r\nz\r\n",
       u"A2\r\nkeep\r\nB2\r\nz\r\n", "A2\r\nkeep\nB2\nz\n"},
      {"several lines changed: each keeps its own break", "A1\rB1\r\nmid\nx\ny\n", u"A1\r\nB1\r\nmid\r\nx\r\ny\r\n",
       u"A2\r\nB2\r\nmid\r\nX\r\ny\r\n", "A2\rB2\r\nmid\nX\ny\n"},
      // A CR the file keeps, then an LF (written or kept), would read as one
      // break: the break is written in another style, or afresh.
      {"Enter after a kept CR: no CR LF made", "a\nb\nd\re", u"a\r\nb\r\nd\r\ne", u"a\r\nb\r\nd\r\n\r\nxe",
       "a\nb\nd\r\rxe"},
      {"Enter before a kept LF: no CR LF made", "a\rb\rc\nd", u"a\r\nb\r\nc\r\nd", u"a\r\nb\r\nc\r\n\r\nd",
       "a\rb\rc\n\nd"},
      {"a deletion brings a kept CR to a kept LF", "a\rx\nb\nc", u"a\r\nx\r\nb\r\nc", u"a\r\n\r\nb\r\nc",
       "a\n\nb\nc"},
      {"the same, with another edit further on", "a\rx\nb\nc", u"a\r\nx\r\nb\r\nc", u"a\r\n\r\nb\r\nC", "a\r\rb\nC"},
      {"the editor changed a character", "abc", u"abd", u"abd!", std::nullopt},
      {"a file the editor cannot hold", std::string("a\0b", 3), u"a", u"ab", std::nullopt},
      // Other encodings: the file's own breaks and its encoding's bytes.
      {"UTF-16 BE, Enter takes the file's break", "\xFE\xFF\0a\0\r\0\n\0b"s, u"a\r\nb", u"a\r\nb\r\n",
       "\xFE\xFF\0a\0\r\0\n\0b\0\r\0\n"s},
      {"UTF-16 LE, a deletion brings a kept CR to a kept LF", "\xFF\xFE" "a\0\r\0x\0\n\0b\0\n\0c\0"s,
       u"a\r\nx\r\nb\r\nc", u"a\r\n\r\nb\r\nc", "\xFF\xFE" "a\0\n\0\n\0b\0\n\0c\0"s},
      {"UTF-16 LE, a character beyond the first plane", "\xFF\xFE" "a\0"s, u"a", u"a\U0001F600",
       "\xFF\xFE" "a\0\x3D\xD8\x00\xDE"s},
      {"UTF-16 LE without a mark, a character past U+00FF: the mark comes", "a\0\n\0"s, u"a\r\n", u"a\r\n\u20AC",
       "\xFF\xFE" "a\0\n\0\xAC\x20"s},
      {"Windows-1252, its own characters", "caf\xE9\n", u"caf\u00E9\r\n", u"caf\u00E9\r\n\u20AC\u0081",
       "caf\xE9\n\x80\x81"},
      {"Windows-1252, a character it lacks: UTF-8 with the mark", "caf\xE9\nx\r\n", u"caf\u00E9\r\nx\r\n",
       u"caf\u00E9\r\n\u2713x\r\n", "\xEF\xBB\xBF" "caf\xC3\xA9\n\xE2\x9C\x93x\r\n"},
      {"Windows-1252 whose bytes an edit leaves as other UTF-8: UTF-8 with the mark", "\xC3\xA9\xE9",
       u"\u00C3\u00A9\u00E9", u"\u00C3\u00A9", "\xEF\xBB\xBF\xC3\x83\xC2\xA9"},
      {"Windows-1252, an edit that leaves plain ASCII", "caf\xE9", u"caf\u00E9", u"caf", "caf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeEditedNote(c.file, c.shown, c.now, Windows1252()), c.saved) << c.name;
  }
}

}  // namespace
}  // namespace orvel
