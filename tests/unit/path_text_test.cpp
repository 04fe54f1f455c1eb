#include "files/path_text.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_system.h"

namespace orvel {
namespace {

TEST(PathParts, BothSeparatorsCountEverywhere) {
  const struct {
    const char16_t* path;
    const char16_t* folder;
    const char16_t* file;
  } cases[] = {
      {u"C:\\notes\\20180307.txt", u"C:\\notes\\", u"20180307.txt"},
      {u"C:\\notes\\", u"C:\\notes\\", u""},
      {u"/home/u/a.orv", u"/home/u/", u"a.orv"},
      {u"C:\\mixed/dir\\x/y.txt", u"C:\\mixed/dir\\x/", u"y.txt"},
      {u"plain.txt", u"", u"plain.txt"},
      {u"", u"", u""},
      {u"a\nb", u"", u"a\nb"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathFolder(c.path), c.folder) << TextToUtf8(c.path);
    EXPECT_EQ(PathFileName(c.path), c.file) << TextToUtf8(c.path);
  }
  EXPECT_EQ(PathFileName(u"C:\\notes\\20180307.txt").size(), 12u);
}

TEST(DocumentsFolderPath, EndsWithASeparatorOrIsEmpty) {
  FakeSystem system(u'\\');
  system.SetDocumentsFolder(u"C:\\Users\\u\\Documents");
  EXPECT_EQ(DocumentsFolderPath(system), u"C:\\Users\\u\\Documents\\");
  system.SetDocumentsFolder(u"C:\\Users\\u\\Documents\\");
  EXPECT_EQ(DocumentsFolderPath(system), u"C:\\Users\\u\\Documents\\");
  system.SetDocumentsFolder(Text{});
  EXPECT_EQ(DocumentsFolderPath(system), u"");
  system.SetDocumentsFolder(std::nullopt);
  EXPECT_EQ(DocumentsFolderPath(system), u"");
}

}  // namespace
}  // namespace orvel
