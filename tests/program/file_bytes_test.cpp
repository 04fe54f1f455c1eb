// A save gives back the bytes the note had, changed only where the user
// changed the text: line breaks of every style, the UTF-8 mark and every
// character the editor shows in its own way. The whole program on the fake
// backend.
#include "harness.h"
#include "files/path_text.h"
#include "notes/note_encoder.h"
#include "notes/note_text.h"
#include "notes/note_load.h"
#include "notes/note_save.h"

namespace orvel {
namespace {

const Text kNote = u"C:\\notes\\file.txt";

// The user's edit: a selection (editor positions, a line break counting
// once) replaced by typed text, "\r" for Enter, nothing for a deletion.
struct Edit {
  int start, end;
  const char16_t* typed;
};

void Apply(Harness& h, const Edit& edit) {
  h.toolkit.Select(edit.start, edit.end);
  const Text typed = edit.typed;
  if (typed.empty()) {
    h.toolkit.Backspace();
  } else {
    h.toolkit.Type(typed);
  }
}

TEST(FileBytesTest, AnEditChangesOnlyTheBytesTheUserChanged) {
  const struct {
    const char* name;
    std::string file;
    Edit edit;
    std::string saved;
  } cases[] = {
      {"LF, a letter at the start", "#!/bin/sh\necho hi\n", {0, 0, u"#"}, "##!/bin/sh\necho hi\n"},
      {"LF, a line added in the middle", "a\nb\nc\n", {1, 1, u"\rx"}, "a\nx\nb\nc\n"},
      {"LF, a letter at the end", "a\nb", {3, 3, u"!"}, "a\nb!"},
      {"CR, Enter takes CR", "one\rtwo\r", {3, 3, u"\r"}, "one\r\rtwo\r"},
      {"CR LF, Enter takes CR LF", "a\r\nb", {1, 1, u"\r"}, "a\r\n\r\nb"},
      {"a line break deleted", "a\nb\r\nc", {1, 2, u""}, "ab\r\nc"},
      {"mixed, each break stays", "one\ntwo\r\nthree\rfour\n", {5, 6, u"W"}, "one\ntWo\r\nthree\rfour\n"},
      {"mixed, Enter takes the most frequent (LF)", "a\nb\nc\r\nd\re", {7, 7, u"\r"}, "a\nb\nc\r\nd\n\re"},
      {"Enter at a line's start after a CR: no CR LF made", "a\nb\nd\re", {6, 6, u"\rx"}, "a\nb\nd\r\rxe"},
      {"a line deleted between CR and LF: no CR LF made", "a\rx\nb\nc", {2, 3, u""}, "a\n\nb\nc"},
      {"a lone CR inside CR LF stays", "a\r\nb\rc\r\n", {4, 5, u"C"}, "a\r\nb\rC\r\n"},
      {"CR CR LF stays", "a\r\r\nb", {4, 4, u"!"}, "a\r\r\nb!"},
      {"no break at all: Enter is CR LF", "one line", {3, 3, u"\r"}, "one\r\n line"},
      {"the mark stays", "\xEF\xBB\xBFhi\n", {0, 0, u"X"}, "\xEF\xBB\xBFXhi\n"},
      {"the mark stays when all is deleted", "\xEF\xBB\xBFhi", {0, 2, u""}, "\xEF\xBB\xBF"},
      {"no mark comes", "hi\n", {0, 2, u"ho"}, "ho\n"},
      {"a leading U+FEFF typed gets a mark", "hi", {0, 0, u"\uFEFF"}, "\xEF\xBB\xBF\xEF\xBB\xBFhi"},
      {"characters beyond the first plane", "\xF0\x9F\x98\x80\nx", {3, 3, u"\U0001F600"},
       "\xF0\x9F\x98\x80\n\xF0\x9F\x98\x80x"},
      {"form feed, vertical tab and a no-break space", "a\x0C\x0B\xC2\xA0\nb", {6, 6, u"c"},
       "a\x0C\x0B\xC2\xA0\nbc"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.Put(kNote, c.file);
    h.Start({kNote});
    h.Settle();
    ASSERT_EQ(h.state.shownPath, kNote) << c.name;
    Apply(h, c.edit);
    h.Tick();
    EXPECT_FALSE(h.state.marked) << c.name;
    EXPECT_EQ(h.File(kNote), c.saved) << c.name;
  }
}

TEST(FileBytesTest, EditsAcrossSeveralSavesKeepTheUntouchedBreaks) {
  Harness h;
  h.Put(kNote, "a\nb\r\nc\rd");
  h.Start({kNote});
  h.Settle();
  h.toolkit.Select(7, 7);
  h.toolkit.Type(u"\r1");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "a\nb\r\nc\rd\r\n1");  // one of each style: CR LF
  h.Settle();
  h.toolkit.Select(0, 0);
  h.toolkit.Type(u"0");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "0a\nb\r\nc\rd\r\n1");
}

TEST(FileBytesTest, EditsInSeveralPlacesBeforeOneSaveKeepTheBreaksBetweenThem) {
  Harness h;
  h.Put(kNote, "first\nsecond\r\nthird\rfourth\nfifth\r\n");
  h.Start({kNote});
  h.Settle();
  h.toolkit.Select(0, 0);
  h.toolkit.Type(u"1 ");
  h.toolkit.Select(27, 27);  // after "fourth"
  h.toolkit.Type(u"!");
  h.toolkit.Select(14, 14);  // after "second"
  h.toolkit.Backspace();
  h.Tick();
  EXPECT_EQ(h.File(kNote), "1 first\nsecon\r\nthird\rfourth!\nfifth\r\n");
}

// A paragraph separator, as one editor shows it: a line break of its own.
TEST(FileBytesTest, ACharacterTheEditorShowsAsALineBreakComesBack) {
  Harness h;
  h.toolkit.ShowCharacterAs(u'\u2029', u"\r");
  h.Put(kNote, "a\xE2\x80\xA9" "b\nc");
  h.Start({kNote});
  h.Settle();
  EXPECT_EQ(h.EditorText(), u"a\r\nb\r\nc");
  EXPECT_EQ(h.Title(), u"Orvel - file.txt [7 ch] ");
  h.toolkit.Select(5, 5);
  h.toolkit.Type(u"!");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "a\xE2\x80\xA9" "b\nc!");
  // A break the user types takes the file's style.
  h.Settle();
  h.toolkit.Select(6, 6);
  h.toolkit.Type(u"\r");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "a\xE2\x80\xA9" "b\nc!\n");
}

// A no-break space shown as a plain space: the editor cannot hold the file.
TEST(FileBytesTest, AFileTheEditorWouldChangeIsNeverWrittenOver) {
  const std::string other = "x\xC2\xA0y\n";
  {
    Harness h;  // at start-up: a new note instead
    h.toolkit.ShowCharacterAs(u'\u00A0', u" ");
    h.Put(kNote, other);
    h.Start({kNote});
    EXPECT_EQ(h.toolkit.Boxes().size(), 1u);
    EXPECT_NE(h.state.shownPath, kNote);
    h.toolkit.Type(u"typed");
    h.Tick();
    EXPECT_EQ(h.File(kNote), other);
  }
  {
    Harness h;  // opened over a shown note: that note stays, as it was
    h.toolkit.ShowCharacterAs(u'\u00A0', u" ");
    const Text shown = u"C:\\notes\\shown.txt";
    h.Put(shown, "shown\nnote");
    h.Put(kNote, other);
    h.Start({shown});
    h.Settle();
    h.state.notePath = kNote;
    EXPECT_EQ(LoadNote(h.state), LoadResult::Refused);
    EXPECT_EQ(h.EditorText(), u"shown\r\nnote");
    EXPECT_EQ(h.state.notePath, shown);
    h.toolkit.Select(2, 2);
    h.toolkit.Type(u"!");
    h.Tick();
    EXPECT_EQ(h.File(shown), "sh!own\nnote");
    EXPECT_EQ(h.File(kNote), other);
  }
  {
    Harness h;  // written by someone else while shown: passed over
    h.toolkit.ShowCharacterAs(u'\u00A0', u" ");
    h.Put(kNote, "plain\n");
    h.Start({kNote});
    h.Settle();
    h.Put(kNote, other);
    h.Tick();
    EXPECT_EQ(h.EditorText(), u"plain\r\n");
    EXPECT_EQ(h.File(kNote), other);
  }
}

// A character that the note's encoding cannot hold is never lost nor
// written as a stand-in: from that save on the note is UTF-8 with the mark,
// its untouched line breaks kept, and the next load shows the character.
TEST(FileBytesTest, ACharacterTheEncodingLacksTurnsTheNoteIntoUtf8) {
  Harness h;
  h.Put(kNote, "caf\xE9\n3 \x80\r\n");
  h.Start({kNote});
  h.Settle();
  EXPECT_EQ(h.EditorText(), u"caf\u00E9\r\n3 \u20AC\r\n");
  h.toolkit.Select(4, 4);
  h.toolkit.Type(u"\u2713");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "\xEF\xBB\xBF" "caf\xC3\xA9\xE2\x9C\x93\n3 \xE2\x82\xAC\r\n");
  // Later edits change only their own bytes, in UTF-8.
  h.Settle();
  h.toolkit.Select(0, 0);
  h.toolkit.Type(u"\u00E9");
  h.Tick();
  EXPECT_EQ(h.File(kNote), "\xEF\xBB\xBF\xC3\xA9" "caf\xC3\xA9\xE2\x9C\x93\n3 \xE2\x82\xAC\r\n");
  h.Close();
  Harness next;
  next.Put(kNote, h.File(kNote));
  next.Start({kNote});
  EXPECT_EQ(next.EditorText(), u"\u00E9" "caf\u00E9\u2713\r\n3 \u20AC\r\n");
}

// The title counts the editor's characters, and a note past its limit
// says so in the bytes of its file, whatever its encoding.
TEST(FileBytesTest, TheTitleCountsCharactersAndTheFilesBytes) {
  const Text ini = u"C:\\notes\\wide.orv";
  std::string bytes = "\xFF\xFE";
  for (int i = 0; i < 9000; ++i) bytes += std::string("7\0", 2);
  Harness h;
  h.Put(ini, bytes);
  h.Start({ini});
  EXPECT_EQ(h.Title(), u"Orvel - wide.orv [9000 ch, 18002 bytes, over 16384] ");
}

// A rescue copy, and a version someone else wrote kept beside the note,
// are in the note's own encoding.
TEST(FileBytesTest, CopiesOfANoteAreInItsEncoding) {
  {
    Harness h;
    const std::string utf16 = std::string("\xFF\xFE" "a\0\r\0\n\0", 8);
    h.Put(kNote, utf16);
    h.Start({kNote});
    h.Settle();
    h.toolkit.Select(1 << 20, 1 << 20);
    h.toolkit.Type(u"\u00E9");
    h.system.SetReadOnly(kNote, true);
    h.Tick();
    NewNote(h.state);
    EXPECT_EQ(h.File(kDataFolder + u"file (not saved 2018-03-07 14-05-09).txt"), utf16 + std::string("\xE9\0", 2));
    EXPECT_EQ(h.File(kNote), utf16);
  }
  {
    Harness h;
    h.Put(kNote, "caf\xE9");
    h.Start({kNote});
    h.Settle();
    h.toolkit.Type(u"\u00E9");
    h.Put(kNote, "th\xE9" "ir\xF4");
    h.Tick();
    EXPECT_EQ(h.File(u"C:\\notes\\file (changed elsewhere 2018-03-07 14-05-09).txt"), "th\xE9" "ir\xF4");
    EXPECT_EQ(h.File(kNote), "\xE9" "caf\xE9");
  }
}

TEST(FileBytesTest, ASettingTheFileCannotHoldIsNotWrittenAsItStands) {
  const struct {
    const char* name;
    Text path;
  } cases[] = {
      {"a line break", u"C:\\notes\\two\nlines.txt"},
      {"a carriage return", u"C:\\notes\\two\rlines.txt"},
      {"a space at the end", u"C:\\notes\\spaced.txt "},
  };
  for (const auto& c : cases) {
    Harness h;
    h.Put(c.path, "odd name");
    h.Start({c.path});
    ASSERT_EQ(h.state.shownPath, c.path) << c.name;
    h.Close();
    EXPECT_NE(h.Settings().find("\r\nf = \r\nx = "), std::string::npos) << c.name << ": " << h.Settings();
    // The next start does not read another path: it makes a new note.
    Harness next;
    next.Put(kSettingsPath, h.Settings());
    next.Put(c.path, "odd name");
    next.Start();
    EXPECT_EQ(PathFolder(next.state.shownPath), kDataFolder) << c.name;
  }
}

TEST(FileBytesTest, TheSettingsFileIsReplacedWholeAndKeepsForeignLines) {
  Harness h;
  h.Put(kSettingsPath, "\xEF\xBB\xBF\r\n; mine\r\nf = C:\\notes\\a.txt\r\n[other]\r\nk = v\r\n");
  h.Put(u"C:\\notes\\a.txt", "a");
  h.Start();
  const std::size_t files = h.system.Listing().size();
  h.Close();
  EXPECT_EQ(h.system.Listing().size(), files);  // no temporary file left
  EXPECT_EQ(h.Settings(),
            "\xEF\xBB\xBF\r\n; mine\r\nf = C:\\notes\\a.txt\r\nr = 1\r\nx = 685\r\ny = 500\r\nw = 650\r\nh = 180\r\n"
            "t = bright\r\n[other]\r\nk = v\r\n");
}

}  // namespace
}  // namespace orvel
