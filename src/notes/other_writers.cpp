#include "notes/other_writers.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "files/new_file.h"
#include "files/path_text.h"
#include "files/read_bytes.h"
#include "notes/errands.h"
#include "notes/locations.h"
#include "notes/note_encoder.h"
#include "notes/note_hash.h"
#include "notes/note_rules.h"
#include "notes/note_save.h"
#include "notes/note_text.h"

namespace orvel {

namespace {

// Reading while the other writer may be at it: nothing is denied to it.
constexpr FileMode kReadAlongside{FileAccess::Read, kShareRead | kShareWrite, FileDisposition::OpenExisting};

// Another writer's version is read whole to be kept beside the note.
constexpr std::size_t kLargestOtherVersion = std::size_t{1} << 30;

bool SameAsRemembered(const NoteVersion& version, std::string_view bytes) {
  return static_cast<std::int64_t>(bytes.size()) == version.stamp.size && NoteHash(bytes) == version.hash;
}

// The editor's text with each line break as one character: positions as
// the editor counts them. A file's CR LF, CR and LF alike.
Text Positional(TextView text) {
  Text out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    out.push_back(text[i] == u'\r' ? u'\n' : text[i]);
  }
  return out;
}

// Where a position of `before` stands in `after`: on the same line, moved
// only by the lines added or removed above it, at the same column as far
// as its line is long. A line the merge changed keeps its number within
// the change.
class PlaceAcrossMerge {
 public:
  PlaceAcrossMerge(const Text& before, const Text& after)
      : before_(LinesOf(before)), after_(LinesOf(after)) {
    std::unordered_map<TextView, int> numbers;
    auto numbered = [&](const std::vector<TextView>& lines) {
      std::vector<int> out;
      for (const TextView line : lines) {
        out.push_back(numbers.try_emplace(line, static_cast<int>(numbers.size())).first->second);
      }
      return out;
    };
    changes_ = DiffLines(numbered(before_), numbered(after_), kMostMergedChanges * 2);
  }

  int Of(int position) const {
    int line = 0;
    while (line + 1 < static_cast<int>(before_.size()) && position > Length(before_[static_cast<std::size_t>(line)])) {
      position -= Length(before_[static_cast<std::size_t>(line)]) + 1;
      ++line;
    }
    int column = position;
    int target = line;
    for (const LineChange& change : changes_.value_or(std::vector<LineChange>{})) {
      if (line < change.fromStart) break;
      if (line < change.fromEnd) {
        target = std::min(change.toStart + (line - change.fromStart), std::max(change.toStart, change.toEnd - 1));
        break;
      }
      target = line + change.toEnd - change.fromEnd;  // below the change
    }
    target = std::clamp(target, 0, static_cast<int>(after_.size()) - 1);
    int at = 0;
    for (int i = 0; i < target; ++i) at += Length(after_[static_cast<std::size_t>(i)]) + 1;
    return at + std::min(column, Length(after_[static_cast<std::size_t>(target)]));
  }

 private:
  static int Length(TextView line) { return static_cast<int>(line.size()); }
  static std::vector<TextView> LinesOf(const Text& positional) {
    std::vector<TextView> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= positional.size(); ++i) {
      if (i == positional.size() || positional[i] == u'\n') {
        lines.push_back(TextView(positional).substr(start, i - start));
        start = i + 1;
      }
    }
    return lines;
  }

  std::vector<TextView> before_, after_;
  std::optional<std::vector<LineChange>> changes_;
};

}  // namespace

void RememberVersion(ProgramState& state, const FileStamp& stamp, std::string bytes, Text shown) {
  state.version = {true, stamp, NoteHash(bytes), {}};
  state.image = {std::move(bytes), std::move(shown)};
}

std::optional<Text> ShowIfHeldWhole(ProgramState& state, std::string_view bytes, const Text& text, bool keepPlace) {
  Toolkit& toolkit = state.toolkit;
  const Text before = toolkit.ControlText(kMainWindow, kEditor);
  // Neither raises a change event.
  if (keepPlace) {
    toolkit.ReloadText(kMainWindow, kEditor, text);
  } else {
    toolkit.SetControlText(kMainWindow, kEditor, text);
  }
  Text shown = toolkit.ControlText(kMainWindow, kEditor);
  if (ShownMatchesFile(bytes, shown, state.system.LegacyCharset())) return shown;
  toolkit.ReloadText(kMainWindow, kEditor, before);
  return std::nullopt;
}

std::optional<Text> ShowMerge(ProgramState& state, const Text& before, std::string_view merged) {
  Toolkit& toolkit = state.toolkit;
  const Text was = Positional(before), now = Positional(DecodeNoteFile(merged, state.system.LegacyCharset()).text);
  std::size_t head = 0;
  while (head < was.size() && head < now.size() && was[head] == now[head]) ++head;
  std::size_t tail = 0;
  while (tail < was.size() - head && tail < now.size() - head && was[was.size() - 1 - tail] == now[now.size() - 1 - tail]) {
    ++tail;
  }
  const EditorSelection selection = toolkit.Selection(kMainWindow, kEditor);
  const PlaceAcrossMerge place(was, now);
  const auto first = static_cast<int>(head);
  Text replacement;
  for (const char16_t c : TextView(now).substr(head, now.size() - tail - head)) {
    if (c == u'\n') replacement.push_back(u'\r');
    replacement.push_back(c);
  }
  toolkit.MergeText(kMainWindow, kEditor, first, static_cast<int>(was.size() - tail), replacement,
                    {place.Of(selection.start), place.Of(selection.end)});
  Text shown = toolkit.ControlText(kMainWindow, kEditor);
  if (ShownMatchesFile(merged, shown, state.system.LegacyCharset())) return shown;
  toolkit.ReloadText(kMainWindow, kEditor, before);
  toolkit.SetSelection(kMainWindow, kEditor, selection.start, selection.end);
  return std::nullopt;
}


LineMerge MergeOtherVersion(const ProgramState& state, std::string_view ours, std::string_view theirs) {
  // Lines are found by their bytes, which only UTF-8 (and the ASCII it
  // shares with 8-bit charsets) makes safe; a note in another encoding is
  // only kept beside.
  const Charset& legacy = state.system.LegacyCharset();
  const DecodedNote base = DecodeNoteFile(state.image.bytes, legacy);
  const DecodedNote other = DecodeNoteFile(theirs, legacy);
  if (!base.whole || base.encoding != NoteEncoding::Utf8 || !other.whole || other.encoding != NoteEncoding::Utf8) {
    return {false, std::string(ours), false};
  }
  return MergeLines(state.image.bytes, ours, theirs);
}

Text KeptCopyName(TextView path, const LocalDateTime& time, int attempt) {
  return DatedCopyName(PathFolder(path), PathFileName(path), u"changed elsewhere", time, attempt);
}

namespace {

enum class LookOutcome {
  Nothing,  // removed, passed over before, or not readable now: next time
  Touched,  // the version remembered, with a new stamp
  Found,    // another version, or one the editor cannot hold: `read` says
};

struct Look {
  LookOutcome outcome = LookOutcome::Nothing;
  FileBytes read;
};

// Aside: what the note on disk is now, measured against the version
// remembered.
Look LookAtNote(System& system, const Text& path, const NoteVersion& version) {
  const FileStamp now = system.Inspect(path);
  // Removed: the editor keeps the text, and the next save writes it again.
  if (now.kind != PathKind::File || now == version.passedOver) return {};
  // Read even where the stamp is the one remembered: another version of
  // the same size may come with the same time (a sync client, a tool that
  // keeps times, a disk that counts time in seconds); its bytes tell.
  FileBytes read = ReadFileBytes(system, path, kLargestNote, kReadAlongside);
  if (read.outcome == ReadOutcome::OpenFailed || read.outcome == ReadOutcome::Unreadable) return {};
  if (read.outcome == ReadOutcome::Read && SameAsRemembered(version, read.bytes)) {
    return {LookOutcome::Touched, std::move(read)};
  }
  return {LookOutcome::Found, std::move(read)};
}

// On the window's thread, with what the look found.
void ShowOtherVersion(ProgramState& state, Look& look, const NoteVersion& before) {
  // Typed into meanwhile (the next save keeps that version beside the
  // note), or a box is open: nothing is shown now.
  if (state.version != before || state.marked || state.warningOpen) return;
  if (look.outcome == LookOutcome::Nothing) return;
  FileBytes& read = look.read;
  if (look.outcome == LookOutcome::Touched) {
    state.version.stamp = read.stamp;  // touched, not changed
    return;
  }
  DecodedNote note;
  if (read.outcome == ReadOutcome::Read) note = DecodeNoteFile(read.bytes, state.system.LegacyCharset());
  if (read.outcome != ReadOutcome::Read || !note.whole) {
    state.version.passedOver = read.stamp;
    return;
  }
  std::optional<Text> shown = ShowIfHeldWhole(state, read.bytes, note.text, true);
  if (!shown) {
    state.version.passedOver = read.stamp;  // one the editor cannot hold whole
    return;
  }
  RememberVersion(state, read.stamp, std::move(read.bytes), std::move(*shown));
  SetNoteTitle(state, false);
  state.savedLength = TextLength(state);
}

}  // namespace

void FollowOtherWriter(ProgramState& state) {
  if (state.marked || state.warningOpen || !state.version.known || state.shownPath.empty()) return;
  const Text path = state.shownPath;
  if (ErrandInFlight(state, path)) return;
  System& system = state.system;
  auto look = std::make_shared<Look>();
  const NoteVersion before = state.version;
  StartErrand(
      state, path, [&system, look, path, before] { *look = LookAtNote(system, path, before); },
      [look, before](ProgramState& shown) { ShowOtherVersion(shown, *look, before); });
}

VersionCheck CheckNoteVersion(System& system, const Text& path, NoteVersion& version, OtherVersion& other) {
  if (!version.known) return VersionCheck::Same;
  const FileStamp now = system.Inspect(path);
  // Removed: written anew. A folder or a device: the save refuses it.
  if (now.kind != PathKind::File) return VersionCheck::Same;
  // The bytes are compared even where the stamp is the one remembered: a
  // version of the same size and time is another version all the same.
  auto file = system.OpenFile(path, kReadAlongside);
  if (!file) return VersionCheck::Failed;
  // Only as much as the remembered version had, and one byte more, tells
  // a file that was merely touched.
  std::string head;
  if (!file->Read(static_cast<std::size_t>(version.stamp.size) + 1, head)) return VersionCheck::Failed;
  if (SameAsRemembered(version, head)) {
    version.stamp = now;
    return VersionCheck::Same;
  }
  // The rest of it: bounded by what a copy beside the note may take.
  if (!file->Read(kLargestOtherVersion + 1, head) || head.size() > kLargestOtherVersion) return VersionCheck::Failed;
  other = {now, std::move(head)};
  return VersionCheck::Other;
}

bool KeepVersionBeside(System& system, const Text& path, const OtherVersion& other, NoteVersion& version) {
  const LocalDateTime time = system.LocalTime();
  const Text kept = MakeNewFile(
      system, [&](int attempt) { return KeptCopyName(path, time, attempt); },
      [&other](File& to) { return to.Write(other.bytes) && to.FlushToDisk(); }, NewFileAccess::OwnerOnly);
  if (kept.empty()) return false;
  system.LimitAccessLike(kept, path);  // no more readable than the note
  // That version is safe now; it is what the save replaces.
  version.stamp = other.stamp;
  version.hash = NoteHash(other.bytes);
  return true;
}

}  // namespace orvel
