// Three versions of a note from any bytes (the input cut in three at its
// first two '|' bytes: base, ours, theirs), merged. Whatever the bytes:
// where one side equals the base the merge is the other side exactly; a
// clean merge is the same whichever side is called ours; every line of it
// is a line of one of the three versions; a conflict keeps ours whole unless
// it says it took some of theirs. The line diff turns its first sequence
// into its second.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "notes/line_merge.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<int> Numbered(const std::vector<std::string_view>& lines) {
  std::vector<int> numbers;
  for (const std::string_view line : lines) numbers.push_back(line.empty() ? 0 : static_cast<unsigned char>(line[0]) % 4);
  return numbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t first = input.find('|');
  const std::size_t second = first == std::string_view::npos ? first : input.find('|', first + 1);
  if (second == std::string_view::npos) return 0;
  const std::string_view base = input.substr(0, first), ours = input.substr(first + 1, second - first - 1),
                         theirs = input.substr(second + 1);
  using orvel::MergeLines;
  const orvel::LineMerge merge = MergeLines(base, ours, theirs);
  if (ours == base) Check(merge.clean && merge.bytes == theirs);
  if (theirs == base) Check(merge.clean && merge.bytes == ours);
  if (merge.clean) {
    const orvel::LineMerge swapped = MergeLines(base, theirs, ours);
    Check(swapped.clean && swapped.bytes == merge.bytes);
  } else if (!merge.tookTheirs) {
    Check(merge.bytes == ours);
  }
  std::set<std::string_view> known;
  for (const std::string_view version : {base, ours, theirs}) {
    for (const std::string_view line : orvel::SplitLines(version)) known.insert(line);
  }
  for (const std::string_view line : orvel::SplitLines(merge.bytes)) Check(known.count(line) == 1);
  // The diff, on lines numbered coarsely so that equal lines come often.
  const std::vector<int> from = Numbered(orvel::SplitLines(base)), to = Numbered(orvel::SplitLines(theirs));
  for (const orvel::ChangePlace place : {orvel::ChangePlace::Early, orvel::ChangePlace::Late}) {
    const auto changes = orvel::DiffLines(from, to, orvel::kMostMergedChanges, place);
    if (!changes) continue;  // past the bound
    std::vector<int> made;
    int at = 0;
    for (const orvel::LineChange& c : *changes) {
      Check(c.fromStart >= at && c.fromEnd >= c.fromStart && (c.fromEnd > c.fromStart || c.toEnd > c.toStart));
      made.insert(made.end(), from.begin() + at, from.begin() + c.fromStart);
      made.insert(made.end(), to.begin() + c.toStart, to.begin() + c.toEnd);
      at = c.fromEnd;
    }
    made.insert(made.end(), from.begin() + at, from.end());
    Check(made == to);
  }
  return 0;
}
