#include "notes/line_merge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvel {
namespace {

// Three versions of a note as bytes: the base Orvel remembers, the user's
// (ours) and another writer's (theirs); the merge, or nothing for a
// conflict.
struct MergeCase {
  const char* name;
  std::string base, ours, theirs;
  std::optional<std::string> merged;
};

const MergeCase kMergeCases[] = {
    // Different lines: both changes are taken.
    {"an edit at the start and one at the end", "a\nb\nc\nd\n", "A\nb\nc\nd\n", "a\nb\nc\nD\n", "A\nb\nc\nD\n"},
    {"edits in the middle, a line between", "a\nb\nc\nd\ne\n", "a\nB\nc\nd\ne\n", "a\nb\nc\nD\ne\n",
     "a\nB\nc\nD\ne\n"},
    {"a line added at the end, one edited at the start", "a\nb\nc\n", "a\nb\nc\nnew\n", "A\nb\nc\n",
     "A\nb\nc\nnew\n"},
    {"a line added at the start, one edited at the end", "a\nb\nc\n", "new\na\nb\nc\n", "a\nb\nC\n",
     "new\na\nb\nC\n"},
    {"additions on both sides, apart", "a\nb\nc\nd\ne\n", "a\nx\nb\nc\nd\ne\n", "a\nb\nc\nd\ny\ne\n",
     "a\nx\nb\nc\nd\ny\ne\n"},
    {"several additions on both sides", "1\n2\n3\n4\n5\n6\n7\n", "1\nA\n2\n3\n4\n5\n6\nB\n7\n",
     "1\n2\n3\nC\n4\n5\n6\n7\nD\n", "1\nA\n2\n3\nC\n4\n5\n6\nB\n7\nD\n"},
    {"deletions on both sides, apart", "a\nb\nc\nd\ne\n", "a\nc\nd\ne\n", "a\nb\nc\ne\n", "a\nc\ne\n"},
    {"a deletion and an addition, apart", "a\nb\nc\nd\ne\n", "a\nc\nd\ne\n", "a\nb\nc\nd\nnew\ne\n",
     "a\nc\nd\nnew\ne\n"},
    {"the same change on both sides", "a\nb\nc\n", "a\nB\nc\n", "a\nB\nc\n", "a\nB\nc\n"},
    {"the same change, and one more of ours", "a\nb\nc\nd\ne\n", "a\nB\nc\nD\ne\n", "a\nB\nc\nd\ne\n",
     "a\nB\nc\nD\ne\n"},
    {"the same line added on both sides in one place", "a\nb\n", "a\nx\nb\n", "a\nx\nb\n", "a\nx\nb\n"},
    {"the same deletion on both sides", "a\nb\nc\n", "a\nc\n", "a\nc\n", "a\nc\n"},
    // Touching or the same lines, changed differently: a conflict.
    {"the same line changed differently", "a\nb\nc\n", "a\nB1\nc\n", "a\nB2\nc\n", std::nullopt},
    {"neighbouring lines", "a\nb\nc\nd\n", "a\nB\nc\nd\n", "a\nb\nC\nd\n", std::nullopt},
    {"a line added right after a changed one", "a\nb\nc\n", "a\nB\nc\n", "a\nb\nnew\nc\n", std::nullopt},
    {"different lines added in one place", "a\nb\n", "a\nx\nb\n", "a\ny\nb\n", std::nullopt},
    {"a line deleted that the other side changed", "a\nb\nc\n", "a\nc\n", "a\nB\nc\n", std::nullopt},
    {"everything deleted that the other side added to", "a\n", "", "a\nb\n", std::nullopt},
    // Runs of equal or blank lines: a change that could stand in several
    // places is taken only where every place gives the same merge.
    {"one of equal lines deleted, the first changed", "x\nx\n", "x\n", "y\nx\n", std::nullopt},
    {"one of equal lines deleted, the last changed", "x\nx\n", "x\n", "x\ny\n", std::nullopt},
    {"a blank line added between blank lines, beside a change", "a\n\nb\n", "a\n\n\nb\n", "a\n\nB\n", std::nullopt},
    {"a blank line added beside a change above", "a\n\nb\n", "a\n\n\nb\n", "A\n\nb\n", std::nullopt},
    {"a line added to a run of equal lines, another added inside the run", "x\nx\n", "x\nA\nx\n", "x\nx\nx\n",
     std::nullopt},
    {"a line added to a run of equal lines, a change far away", "x\nx\nm\nn\nq\n", "x\nx\nx\nm\nn\nq\n",
     "x\nx\nm\nn\nQ\n", "x\nx\nx\nm\nn\nQ\n"},
    {"blank lines added apart between paragraphs", "p\n\nq\n\nr\n\ns\n", "p\n\n\nq\n\nr\n\ns\n",
     "p\n\nq\n\nr\n\n\ns\n", "p\n\n\nq\n\nr\n\n\ns\n"},
    {"one of a repeated pair deleted, a change beside one place", "a\nb\na\nb\nc\nd\n", "a\nb\nc\nd\n",
     "a\nb\na\nb\nC\nd\n", std::nullopt},
    {"one of a repeated pair deleted, a change far from both places", "a\nb\na\nb\nc\nd\n", "a\nb\nc\nd\n",
     "a\nb\na\nb\nc\nD\n", "a\nb\nc\nD\n"},
    // Each line keeps its own bytes: line breaks and the mark.
    {"mixed line breaks kept from each side", "a\r\nb\nc\rd\ne\r\n", "A\r\nb\nc\rd\ne\r\n",
     "a\r\nb\nc\rd\nE\n", "A\r\nb\nc\rd\nE\n"},
    {"a line break changed by one side is a change of that line", "a\nb\nc\nd\n", "a\nb\r\nc\nd\n",
     "a\nb\nc\nD\n", "a\nb\r\nc\nD\n"},
    {"only lone CRs", "a\rb\rc\rd\r", "A\rb\rc\rd\r", "a\rb\rc\rD\r", "A\rb\rc\rD\r"},
    {"the mark stays", "\xEF\xBB\xBF" "a\nb\nc\n", "\xEF\xBB\xBF" "A\nb\nc\n", "\xEF\xBB\xBF" "a\nb\nC\n",
     "\xEF\xBB\xBF" "A\nb\nC\n"},
    {"a mark taken away by one side", "\xEF\xBB\xBF" "a\nb\nc\n", "a\nb\nc\n", "\xEF\xBB\xBF" "a\nb\nC\n",
     "a\nb\nC\n"},
    {"the last line without a break gets one and a line after it", "a\nb\nc", "a\nb\nc\nd", "A\nb\nc",
     "A\nb\nc\nd"},
    {"the last line without a break, the line before it changed", "a\nb\nc", "a\nB\nc", "a\nb\nc!",
     std::nullopt},
    // Empty files.
    {"all three empty", "", "", "", ""},
    {"an empty base, only ours", "", "a\n", "", "a\n"},
    {"an empty base, the same on both sides", "", "a\n", "a\n", "a\n"},
    {"an empty base, different on both sides", "", "a\n", "b\n", std::nullopt},
    {"everything deleted on both sides", "a\nb\n", "", "", ""},
    {"ours emptied, theirs unchanged", "a\nb\n", "", "a\nb\n", ""},
    // Where one side equals the base, the other byte for byte.
    {"theirs unchanged", "a\nb", "x\r\ny\rz", "a\nb", "x\r\ny\rz"},
    {"ours unchanged", "a\nb", "a\nb", "x\r\ny\rz", "x\r\ny\rz"},
};

TEST(MergeLines, TakesBothSidesWhereTheyChangedDifferentLines) {
  for (const MergeCase& c : kMergeCases) {
    SCOPED_TRACE(c.name);
    const LineMerge merge = MergeLines(c.base, c.ours, c.theirs);
    EXPECT_EQ(merge.clean, c.merged.has_value());
    if (c.merged) {
      EXPECT_EQ(merge.bytes, *c.merged);
    }
  }
}

// In conflict, the note keeps the user's text with those changes of the
// other side that touch none of the user's and whose place is certain.
TEST(MergeLines, AConflictKeepsOursWithTheOtherSidesCleanChanges) {
  const struct {
    const char* name;
    std::string base, ours, theirs;
    std::string kept;
    bool tookTheirs;
  } cases[] = {
      {"a conflict at the start, a clean change at the end", "a\nb\nc\nd\ne\n", "a\nB1\nc\nd\ne\n",
       "a\nB2\nc\nd\nE\n", "a\nB1\nc\nd\nE\n", true},
      {"nothing clean on their side", "a\nb\nc\n", "a\nB1\nc\n", "a\nB2\nc\n", "a\nB1\nc\n", false},
      {"their clean change's place not certain: ours alone", "p\nx\nx\nm\nn\nq\n", "P\nx\nx\nm\nn\nQ1\n",
       "p\nx\nm\nn\nQ2\n", "P\nx\nx\nm\nn\nQ1\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LineMerge merge = MergeLines(c.base, c.ours, c.theirs);
    EXPECT_FALSE(merge.clean);
    EXPECT_EQ(merge.bytes, c.kept);
    EXPECT_EQ(merge.tookTheirs, c.tookTheirs);
  }
}

TEST(MergeLines, ManyChangedLinesAreAConflict) {
  std::string base, ours, theirs = "changed\n";
  for (int i = 0; i < kMostMergedChanges + 10; ++i) {
    base += "line " + std::to_string(i) + "\n";
    ours += "other " + std::to_string(i) + "\n";
  }
  theirs += base.substr(base.find('\n') + 1);
  const LineMerge merge = MergeLines(base, ours, theirs);
  EXPECT_FALSE(merge.clean);
  EXPECT_EQ(merge.bytes, ours);
}

TEST(SplitLines, KeepsEachLineWithItsOwnBreak) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(SplitLines(""), V{});
  EXPECT_EQ(SplitLines("a"), V{"a"});
  EXPECT_EQ(SplitLines("a\nb\r\nc\rd"), (V{"a\n", "b\r\n", "c\r", "d"}));
  EXPECT_EQ(SplitLines("\r\r\n\n"), (V{"\r", "\r\n", "\n"}));
  EXPECT_EQ(SplitLines("\xEF\xBB\xBFx\n"), V{"\xEF\xBB\xBFx\n"});
}

// The changes between two sequences of numbered lines, placed early or
// late where a change could stand in several places.
TEST(DiffLines, FindsTheFewestChangesAndPlacesThemAsAsked) {
  using C = std::vector<LineChange>;
  const struct {
    const char* name;
    std::vector<int> from, to;
    C late, early;
  } cases[] = {
      {"equal", {1, 2, 3}, {1, 2, 3}, {}, {}},
      {"both empty", {}, {}, {}, {}},
      {"all new", {}, {1, 2}, {{0, 0, 0, 2}}, {{0, 0, 0, 2}}},
      {"all gone", {1, 2}, {}, {{0, 2, 0, 0}}, {{0, 2, 0, 0}}},
      {"one changed", {1, 2, 3}, {1, 9, 3}, {{1, 2, 1, 2}}, {{1, 2, 1, 2}}},
      {"one added to a run", {5, 5, 5}, {5, 5, 5, 5}, {{3, 3, 3, 4}}, {{0, 0, 0, 1}}},
      {"one taken from a run in the middle", {1, 5, 5, 2}, {1, 5, 2}, {{2, 3, 2, 2}}, {{1, 2, 1, 1}}},
      {"two apart", {1, 2, 3, 4, 5}, {1, 7, 3, 4, 8}, {{1, 2, 1, 2}, {4, 5, 4, 5}}, {{1, 2, 1, 2}, {4, 5, 4, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DiffLines(c.from, c.to, 100, ChangePlace::Late), std::optional<C>(c.late));
    EXPECT_EQ(DiffLines(c.from, c.to, 100, ChangePlace::Early), std::optional<C>(c.early));
  }
  EXPECT_EQ(DiffLines({1, 2, 3}, {4, 5, 6}, 5), std::nullopt);
  EXPECT_NE(DiffLines({1, 2, 3}, {4, 5, 6}, 6), std::nullopt);
}

}  // namespace
}  // namespace orvel
