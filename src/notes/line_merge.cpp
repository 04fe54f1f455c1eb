#include "notes/line_merge.h"

#include <algorithm>
#include <unordered_map>

namespace orvel {

namespace {

using Lines = std::vector<std::string_view>;

// Marks which lines of `from` go and which of `to` come, fewest in all,
// along the shortest edit path (the greedy O(ND) search over diagonals).
// Equal lines are matched as early as the path allows, so a change that
// could stand in several places goes as late as it can. False past
// `mostChanged`.
bool MarkChanges(const int* from, int n, const int* to, int m, int mostChanged, char* gone, char* come) {
  const int most = std::min(n + m, mostChanged);
  // furthest[d] holds, for each diagonal k = x - y in -d..d, the furthest x
  // that d changes reach; kept for every d to walk the path back.
  std::vector<std::vector<int>> furthest;
  std::vector<int> reach(static_cast<std::size_t>(2 * most + 3), 0);
  const int offset = most + 1;
  int found = -1;
  for (int d = 0; d <= most && found < 0; ++d) {
    for (int k = -d; k <= d; k += 2) {
      int x;
      if (k == -d || (k != d && reach[static_cast<std::size_t>(offset + k - 1)] < reach[static_cast<std::size_t>(offset + k + 1)])) {
        x = reach[static_cast<std::size_t>(offset + k + 1)];  // a line of `to` comes
      } else {
        x = reach[static_cast<std::size_t>(offset + k - 1)] + 1;  // a line of `from` goes
      }
      int y = x - k;
      while (x < n && y < m && from[x] == to[y]) ++x, ++y;
      reach[static_cast<std::size_t>(offset + k)] = x;
      if (x >= n && y >= m) found = d;
    }
    furthest.emplace_back(reach.begin() + offset - d, reach.begin() + offset + d + 1);
  }
  if (found < 0) return false;
  int x = n, y = m;
  for (int d = found; d > 0; --d) {
    const std::vector<int>& before = furthest[static_cast<std::size_t>(d - 1)];
    auto at = [&](int k) { return before[static_cast<std::size_t>(k + d - 1)]; };
    const int k = x - y;
    const bool cameDown = k == -d || (k != d && at(k - 1) < at(k + 1));
    const int previousK = cameDown ? k + 1 : k - 1;
    const int previousX = at(previousK);
    const int previousY = previousX - previousK;
    // Back along the equal lines to where the change was made.
    while (x > previousX && y > previousY) --x, --y;
    if (cameDown) {
      come[previousY] = 1;
    } else {
      gone[previousX] = 1;
    }
    x = previousX;
    y = previousY;
  }
  return true;
}

// Every line as a number, equal lines (bytes and line break alike) by equal
// numbers.
class LineNumbers {
 public:
  std::vector<int> Of(const Lines& lines) {
    std::vector<int> numbers;
    numbers.reserve(lines.size());
    for (const std::string_view line : lines) {
      numbers.push_back(known_.try_emplace(line, static_cast<int>(known_.size())).first->second);
    }
    return numbers;
  }

 private:
  std::unordered_map<std::string_view, int> known_;
};

struct Side {
  const Lines& lines;
  const std::vector<int>& numbers;
  const std::vector<LineChange>& changes;
};

bool SameLines(const Side& a, int aStart, const Side& b, int bStart, int count) {
  return std::equal(a.numbers.begin() + aStart, a.numbers.begin() + aStart + count, b.numbers.begin() + bStart);
}

void Append(std::string& out, const Lines& lines, int start, int end) {
  for (int i = start; i < end; ++i) out += lines[static_cast<std::size_t>(i)];
}

// The region merge: the changes of both sides in base order; changes of
// the two sides that overlap or touch (no unchanged base line between them)
// form one region. A region changed by one side takes that side's lines; by
// both, the same lines when both made the same change, else it is a
// conflict and takes ours.
LineMerge CombineChanges(const Lines& base, const Side& ours, const Side& theirs) {
  LineMerge merge{true, {}, false};
  std::size_t nextOurs = 0, nextTheirs = 0;
  int baseDone = 0;
  // Where a base position stands in each side, before the region: the
  // lines added minus the lines removed by the changes taken so far.
  int oursShift = 0, theirsShift = 0;
  const auto& oc = ours.changes;
  const auto& tc = theirs.changes;
  while (nextOurs < oc.size() || nextTheirs < tc.size()) {
    const bool oursFirst =
        nextTheirs >= tc.size() || (nextOurs < oc.size() && oc[nextOurs].fromStart <= tc[nextTheirs].fromStart);
    const int start = oursFirst ? oc[nextOurs].fromStart : tc[nextTheirs].fromStart;
    int end = start;
    int oursGrowth = 0, theirsGrowth = 0;
    bool byOurs = false, byTheirs = false;
    for (bool grew = true; grew;) {
      grew = false;
      if (nextOurs < oc.size() && oc[nextOurs].fromStart <= end) {
        const LineChange& c = oc[nextOurs++];
        end = std::max(end, c.fromEnd);
        oursGrowth += (c.toEnd - c.toStart) - (c.fromEnd - c.fromStart);
        byOurs = grew = true;
      }
      if (nextTheirs < tc.size() && tc[nextTheirs].fromStart <= end) {
        const LineChange& c = tc[nextTheirs++];
        end = std::max(end, c.fromEnd);
        theirsGrowth += (c.toEnd - c.toStart) - (c.fromEnd - c.fromStart);
        byTheirs = grew = true;
      }
    }
    Append(merge.bytes, base, baseDone, start);
    const int oursStart = start + oursShift, oursEnd = end + oursShift + oursGrowth;
    const int theirsStart = start + theirsShift, theirsEnd = end + theirsShift + theirsGrowth;
    if (!byTheirs) {
      Append(merge.bytes, ours.lines, oursStart, oursEnd);
    } else if (!byOurs) {
      Append(merge.bytes, theirs.lines, theirsStart, theirsEnd);
    } else {
      const bool same = oursEnd - oursStart == theirsEnd - theirsStart &&
                        SameLines(ours, oursStart, theirs, theirsStart, oursEnd - oursStart);
      if (!same) merge.clean = false;
      Append(merge.bytes, ours.lines, oursStart, oursEnd);
    }
    oursShift += oursGrowth;
    theirsShift += theirsGrowth;
    baseDone = end;
  }
  Append(merge.bytes, base, baseDone, static_cast<int>(base.size()));
  return merge;
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view bytes) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))) {
      lines.push_back(bytes.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::optional<std::vector<LineChange>> DiffLines(const std::vector<int>& from, const std::vector<int>& to,
                                                 int mostChanged, ChangePlace place) {
  // Searching the reversed lines places each change as early as it can go.
  const bool reversed = place == ChangePlace::Early;
  std::vector<int> a(from), b(to);
  if (reversed) {
    std::reverse(a.begin(), a.end());
    std::reverse(b.begin(), b.end());
  }
  const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
  // The lines both start with need no search. Those they end with are left
  // to it: matched there first, they would pull a change early.
  int head = 0;
  while (head < n && head < m && a[static_cast<std::size_t>(head)] == b[static_cast<std::size_t>(head)]) ++head;
  std::vector<char> gone(static_cast<std::size_t>(n), 0), come(static_cast<std::size_t>(m), 0);
  if (!MarkChanges(a.data() + head, n - head, b.data() + head, m - head, mostChanged,
                   gone.data() + head, come.data() + head)) {
    return std::nullopt;
  }
  if (reversed) {
    std::reverse(gone.begin(), gone.end());
    std::reverse(come.begin(), come.end());
  }
  std::vector<LineChange> changes;
  int i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && !gone[static_cast<std::size_t>(i)] && !come[static_cast<std::size_t>(j)]) {
      ++i, ++j;
      continue;
    }
    LineChange change{i, 0, j, 0};
    while (i < n && gone[static_cast<std::size_t>(i)]) ++i;
    while (j < m && come[static_cast<std::size_t>(j)]) ++j;
    change.fromEnd = i;
    change.toEnd = j;
    changes.push_back(change);
  }
  return changes;
}

LineMerge MergeLines(std::string_view base, std::string_view ours, std::string_view theirs) {
  if (ours == theirs || theirs == base) return {true, std::string(ours), false};
  if (ours == base) return {true, std::string(theirs), false};
  const Lines baseLines = SplitLines(base), oursLines = SplitLines(ours), theirsLines = SplitLines(theirs);
  LineNumbers numbering;
  const std::vector<int> baseNumbers = numbering.Of(baseLines);
  const std::vector<int> oursNumbers = numbering.Of(oursLines);
  const std::vector<int> theirsNumbers = numbering.Of(theirsLines);
  std::optional<LineMerge> merged[2];
  for (const ChangePlace place : {ChangePlace::Late, ChangePlace::Early}) {
    const auto oursChanges = DiffLines(baseNumbers, oursNumbers, kMostMergedChanges, place);
    const auto theirsChanges = DiffLines(baseNumbers, theirsNumbers, kMostMergedChanges, place);
    if (!oursChanges || !theirsChanges) return {false, std::string(ours), false};
    merged[place == ChangePlace::Early] = CombineChanges(baseLines, {oursLines, oursNumbers, *oursChanges},
                                                         {theirsLines, theirsNumbers, *theirsChanges});
  }
  // A change whose place is not certain lands in different places (or
  // meets the other side's change) in the two merges.
  if (merged[0]->bytes != merged[1]->bytes) return {false, std::string(ours), false};
  LineMerge merge = std::move(*merged[0]);
  merge.clean = merge.clean && merged[1]->clean;
  merge.tookTheirs = !merge.clean && merge.bytes != ours;
  return merge;
}

}  // namespace orvel
