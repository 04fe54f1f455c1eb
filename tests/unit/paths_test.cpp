#include "platform/paths.h"

#include <gtest/gtest.h>

namespace orvel {
namespace {

TEST(LexicalFullPath, CountsFromTheCurrentFolderOnPosix) {
  const PathBase base{PathStyle::Posix, u"/home/u/notes", {}};
  const struct {
    const char16_t* path;
    const char16_t* full;
  } cases[] = {
      {u"todo.txt", u"/home/u/notes/todo.txt"},
      {u"./todo.txt", u"/home/u/notes/todo.txt"},
      {u"../todo.txt", u"/home/u/todo.txt"},
      {u"a/./b/../c.txt", u"/home/u/notes/a/c.txt"},
      {u"../../../../../x.txt", u"/x.txt"},  // never above the root
      {u"/etc/../tmp//x.txt", u"/tmp/x.txt"},
      {u"/home/u/notes/todo.txt", u"/home/u/notes/todo.txt"},
      {u"sub/", u"/home/u/notes/sub/"},
      {u"..", u"/home/u"},
      {u"...", u"/home/u/notes/..."},  // a name, not a step
      {u".hidden", u"/home/u/notes/.hidden"},
      {u"-style", u"/home/u/notes/-style"},
      {u"C:\\x.txt", u"/home/u/notes/C:\\x.txt"},  // a backslash is part of a name
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(LexicalFullPath(c.path, base), c.full) << TextToUtf8(c.path);
}

TEST(LexicalFullPath, KnowsDrivesSharesAndEachDrivesCurrentFolderOnWindows) {
  PathBase base{PathStyle::Windows, u"C:\\Users\\u", {}};
  base.driveFolder = [](char16_t drive) { return drive == u'D' ? Text(u"D:\\work") : Text(); };
  const struct {
    const char16_t* path;
    const char16_t* full;
  } cases[] = {
      {u"todo.txt", u"C:\\Users\\u\\todo.txt"},
      {u".\\todo.txt", u"C:\\Users\\u\\todo.txt"},
      {u"..\\todo.txt", u"C:\\Users\\todo.txt"},
      {u"a/b/../c.txt", u"C:\\Users\\u\\a\\c.txt"},
      {u"C:todo.txt", u"C:\\Users\\u\\todo.txt"},  // the current folder's own drive
      {u"c:todo.txt", u"C:\\Users\\u\\todo.txt"},
      {u"D:todo.txt", u"D:\\work\\todo.txt"},  // drive D's own current folder
      {u"D:..\\todo.txt", u"D:\\todo.txt"},
      {u"E:todo.txt", u"E:\\todo.txt"},  // a drive without one: its root
      {u"\\notes\\a.txt", u"C:\\notes\\a.txt"},
      {u"C:\\notes\\..\\..\\a.txt", u"C:\\a.txt"},
      {u"C:/notes/./a.txt", u"C:\\notes\\a.txt"},
      {u"d:\\x.txt", u"D:\\x.txt"},
      {u"\\\\server\\share\\notes\\..\\a.txt", u"\\\\server\\share\\a.txt"},
      {u"\\\\server\\share\\..\\..\\a.txt", u"\\\\server\\share\\a.txt"},  // never above the share
      {u"\\\\?\\C:\\a\\..\\b.txt", u"\\\\?\\C:\\a\\..\\b.txt"},  // taken as it is
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(LexicalFullPath(c.path, base), c.full) << TextToUtf8(c.path);

  // From a folder on a share.
  base.currentFolder = u"\\\\srv\\home\\u";
  EXPECT_EQ(LexicalFullPath(u"a.txt", base), u"\\\\srv\\home\\u\\a.txt");
  EXPECT_EQ(LexicalFullPath(u"\\a.txt", base), u"\\\\srv\\home\\a.txt");
  EXPECT_EQ(LexicalFullPath(u"..\\..\\a.txt", base), u"\\\\srv\\home\\a.txt");
}

}  // namespace
}  // namespace orvel
