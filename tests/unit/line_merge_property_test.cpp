// The line merge over generated triples: where the two sides' changes are
// known, a merge must be exactly both of them; and wherever git's own
// merge (`git merge-file`) merges cleanly and Orvel does, the two agree.
// git serves only as an oracle: where it is not installed, that test is
// skipped.
#include "notes/line_merge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace orvel {
namespace {

using LineList = std::vector<std::string>;

std::string Joined(const LineList& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line;
  return bytes;
}

std::map<std::string, int> Counted(const std::string& bytes) {
  std::map<std::string, int> counts;
  for (const std::string_view line : SplitLines(bytes)) ++counts[std::string(line)];
  return counts;
}

// An edit of one side, on base lines [start, end): those lines replaced by
// `lines`.
struct Edit {
  int start = 0;
  int end = 0;
  LineList lines;
};

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // A line from a few words, so that equal and blank lines come often;
  // `fresh` gives a line no other has.
  std::string Line(bool fresh, bool loneCr) {
    static const char* const kWords[] = {"", "", "a", "b", "x", "- item", "}"};
    std::string text = fresh ? "new " + std::to_string(++fresh_) : kWords[Below(7)];
    const int ending = Below(loneCr ? 6 : 5);
    return text + (ending < 3 ? "\n" : ending < 5 ? "\r\n" : "\r");
  }

  LineList Lines(int count, bool repeats, bool loneCr) {
    LineList lines;
    for (int i = 0; i < count; ++i) lines.push_back(repeats ? Line(false, loneCr) : Line(true, loneCr));
    return lines;
  }

  // Edits at random places, at least `gap` unchanged base lines apart, in
  // base order, each within [from, to).
  std::vector<Edit> Edits(int from, int to, int gap, bool repeats, bool loneCr) {
    std::vector<Edit> edits;
    int at = from;
    while (at <= to) {
      const int start = at + Below(4);
      if (start > to) break;
      const int end = std::min(to, start + Below(3));
      Edit edit{start, end, {}};
      const int added = start == end ? 1 + Below(2) : Below(3);
      for (int i = 0; i < added; ++i) edit.lines.push_back(repeats && Below(2) ? Line(false, loneCr) : Line(true, loneCr));
      edits.push_back(edit);
      at = end + gap + 1;
    }
    return edits;
  }

 private:
  std::mt19937 random_;
  int fresh_ = 0;
};

LineList Applied(const LineList& base, const std::vector<Edit>& edits) {
  LineList out;
  int at = 0;
  for (const Edit& edit : edits) {
    out.insert(out.end(), base.begin() + at, base.begin() + edit.start);
    out.insert(out.end(), edit.lines.begin(), edit.lines.end());
    at = edit.end;
  }
  out.insert(out.end(), base.begin() + at, base.end());
  return out;
}

// Ours edits the first part of the note and theirs the second, at least
// one unchanged base line between any two edits: the merge is known.
struct KnownTriple {
  std::string base, ours, theirs, merged;
};

KnownTriple MakeKnownTriple(Generator& generate, bool repeats) {
  const int size = generate.Below(14);
  const LineList base = generate.Lines(size, repeats, true);
  const int split = size == 0 ? 0 : generate.Below(size + 1);
  std::vector<Edit> oursEdits = generate.Edits(0, std::max(0, split - 1), 1, repeats, true);
  std::vector<Edit> theirsEdits;
  if (size > 0) theirsEdits = generate.Edits(std::min(size, split + 1), size, 1, repeats, true);
  if (generate.Below(2)) std::swap(oursEdits, theirsEdits);
  std::vector<Edit> both = oursEdits;
  both.insert(both.end(), theirsEdits.begin(), theirsEdits.end());
  std::sort(both.begin(), both.end(), [](const Edit& a, const Edit& b) { return a.start < b.start; });
  return {Joined(base), Joined(Applied(base, oursEdits)), Joined(Applied(base, theirsEdits)), Joined(Applied(base, both))};
}

// Every line either side added to the base appears in the merge as often
// as the two sides added it, and no base line either side kept is lost.
void ExpectNothingLostOrDoubled(const KnownTriple& t, const std::string& merged) {
  const auto base = Counted(t.base), ours = Counted(t.ours), theirs = Counted(t.theirs), got = Counted(merged);
  std::map<std::string, int> keys = base;
  keys.insert(ours.begin(), ours.end());
  keys.insert(theirs.begin(), theirs.end());
  keys.insert(got.begin(), got.end());
  for (const auto& [line, unused] : keys) {
    auto count = [&](const std::map<std::string, int>& in) {
      const auto found = in.find(line);
      return found == in.end() ? 0 : found->second;
    };
    EXPECT_EQ(count(got), count(ours) + count(theirs) - count(base)) << "line '" << line << "'";
  }
}

TEST(MergeLinesProperty, DifferentLinesMergeToBothChangesExactly) {
  Generator generate(2512);
  int merged = 0;
  for (int round = 0; round < 4000; ++round) {
    const bool repeats = round % 2 == 1;
    const KnownTriple t = MakeKnownTriple(generate, repeats);
    const LineMerge merge = MergeLines(t.base, t.ours, t.theirs);
    SCOPED_TRACE("base '" + t.base + "' ours '" + t.ours + "' theirs '" + t.theirs + "'");
    if (!repeats) {
      // Every line its own: every place is certain.
      ASSERT_TRUE(merge.clean);
    }
    if (!merge.clean) {
      // The user's words stay whole in the note.
      if (!merge.tookTheirs) {
        ASSERT_EQ(merge.bytes, t.ours);
      }
      continue;
    }
    ++merged;
    ASSERT_EQ(merge.bytes, t.merged);
    ExpectNothingLostOrDoubled(t, merge.bytes);
  }
  // Equal and blank lines make some places uncertain, not most.
  EXPECT_GT(merged, 3000);
}

// What `git merge-file -p` makes of the triple: the merge and whether it
// was clean. Nothing when git did not run.
struct GitMerge {
  bool ran = false;
  bool clean = false;
  std::string bytes;
};

#ifndef _WIN32
GitMerge MergeWithGit(const std::filesystem::path& folder, const std::string& base, const std::string& ours,
                      const std::string& theirs) {
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  };
  write("base", base);
  write("ours", ours);
  write("theirs", theirs);
  const std::string command = "cd '" + folder.string() + "' && git merge-file -p ours base theirs > merged 2>/dev/null";
  const int status = std::system(command.c_str());
  GitMerge merge;
  if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) > 100) return merge;
  merge.ran = true;
  merge.clean = WEXITSTATUS(status) == 0;
  std::ifstream in(folder / "merged", std::ios::binary);
  merge.bytes.assign(std::istreambuf_iterator<char>(in), {});
  return merge;
}
#endif

TEST(MergeLinesProperty, AgreesWithGitWhereBothMergeCleanly) {
#ifdef _WIN32
  GTEST_SKIP() << "git runs as the oracle natively";
#else
  if (std::system("git --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "git is not installed";
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("orvel-merge-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  Generator generate(77);
  int bothClean = 0, gitClean = 0;
  for (int round = 0; round < 400; ++round) {
    // Random edits anywhere on both sides: touching, overlapping, the same.
    // Line breaks LF and CR LF only: git knows no lone CR as a break.
    const bool repeats = round % 3 != 0;
    const LineList base = generate.Lines(generate.Below(10), repeats, false);
    const int size = static_cast<int>(base.size());
    const std::string ours = Joined(Applied(base, generate.Edits(0, size, generate.Below(2), repeats, false)));
    const std::string theirs = Joined(Applied(base, generate.Edits(0, size, generate.Below(2), repeats, false)));
    const std::string baseBytes = Joined(base);
    const GitMerge git = MergeWithGit(folder, baseBytes, ours, theirs);
    ASSERT_TRUE(git.ran);
    const LineMerge merge = MergeLines(baseBytes, ours, theirs);
    SCOPED_TRACE("base '" + baseBytes + "' ours '" + ours + "' theirs '" + theirs + "'");
    if (!git.clean) continue;
    ++gitClean;
    if (!merge.clean) continue;
    ++bothClean;
    EXPECT_EQ(merge.bytes, git.bytes);
  }
  std::filesystem::remove_all(folder);
  // Orvel is stricter only where a change's place is uncertain.
  EXPECT_GT(bothClean * 10, gitClean * 7) << bothClean << " of " << gitClean;
#endif
}

}  // namespace
}  // namespace orvel
