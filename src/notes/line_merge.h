// The three-way line merge: the version of a note Orvel last loaded or
// wrote (the base), the user's text (ours) and another writer's version
// (theirs), each as the file's bytes. Where the two sides changed different
// lines, both changes are taken; where they changed the same lines, or
// lines next to each other, differently, the merge is in conflict. Pure:
// bytes in, bytes out, no state of the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

// The lines of a file's bytes, each with its own line break (LF, CR LF or
// a lone CR); the last one may have none. A UTF-8 mark belongs to the first
// line. Nothing for no bytes.
std::vector<std::string_view> SplitLines(std::string_view bytes);

// One changed stretch: the lines [fromStart, fromEnd) of the first
// sequence are replaced by the lines [toStart, toEnd) of the second. Either
// stretch may be empty (an insertion, a deletion), not both.
struct LineChange {
  int fromStart = 0;
  int fromEnd = 0;
  int toStart = 0;
  int toEnd = 0;
  friend bool operator==(const LineChange&, const LineChange&) = default;
};

// Where a change that could stand in several places goes (a line added to
// a run of equal lines, a blank line added beside a blank line): as early
// or as late as it can.
enum class ChangePlace { Early, Late };

// The changes that turn the lines `from` into `to` (each line given as a
// number, equal lines by equal numbers), in order, with as few lines
// removed and added as possible. Nothing where that takes more than
// `mostChanged` lines removed and added together: the work grows with the
// square of that number.
std::optional<std::vector<LineChange>> DiffLines(const std::vector<int>& from, const std::vector<int>& to,
                                                 int mostChanged, ChangePlace place = ChangePlace::Late);

// The most lines removed and added on one side that the merge looks at;
// more is a conflict.
inline constexpr int kMostMergedChanges = 2000;

struct LineMerge {
  bool clean = false;  // no conflict: `bytes` holds both sides' changes
  // Clean: the merge. In conflict: ours, with those changes of theirs that
  // touch none of ours and whose place is certain (or ours alone).
  std::string bytes;
  // In conflict: `bytes` holds at least one change of theirs.
  bool tookTheirs = false;
};

// Merges two versions made from `base`. Where one side equals the base,
// the result is the other side byte for byte; otherwise every line comes
// with its own bytes from the side it was taken from. A change is taken
// only where its place is certain: two diffs, one placing each change as
// early and one as late as it can go, must give the same merge; where they
// do not, or where a side changed more than kMostMergedChanges lines, the
// merge is in conflict.
LineMerge MergeLines(std::string_view base, std::string_view ours, std::string_view theirs);

}  // namespace orvel
