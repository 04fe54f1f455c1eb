#include "notes/other_writers.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "files/new_file.h"
#include "files/path_text.h"
#include "files/read_bytes.h"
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

bool SameAsRemembered(const NoteVersion& version, std::string_view bytes) {
  return static_cast<std::int64_t>(bytes.size()) == version.stamp.size && NoteHash(bytes) == version.hash;
}

// Copies the open file from its start into `to`, and gives the hash of
// every byte copied.
bool CopyInto(File& from, File& to, std::uint64_t& hash) {
  bool copied = from.Rewind();
  hash = kFreshHash;
  while (copied) {
    std::string chunk;
    if (!from.Read(std::size_t{1} << 20, chunk)) copied = false;
    if (chunk.empty()) break;
    hash = NoteHash(chunk, hash);
    copied = copied && to.Write(chunk);
  }
  return copied && to.FlushToDisk();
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

// Shows a merge whose bytes are `merged` in the editor, which holds the
// user's text `before`: only the stretch that differs is replaced, as one
// step of the editor's undo, and the selection stays on its lines. What the
// editor shows then, or nothing (and the user's text back) where it cannot
// hold the merge whole.
std::optional<Text> ShowMerge(ProgramState& state, const Text& before, std::string_view merged) {
  Toolkit& toolkit = state.toolkit;
  const Text was = Positional(before), now = Positional(DecodeNoteFile(merged).text);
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
  if (ShownMatchesFile(merged, shown)) return shown;
  toolkit.ReloadText(kMainWindow, kEditor, before);
  toolkit.SetSelection(kMainWindow, kEditor, selection.start, selection.end);
  return std::nullopt;
}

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
  if (ShownMatchesFile(bytes, shown)) return shown;
  toolkit.ReloadText(kMainWindow, kEditor, before);
  return std::nullopt;
}

Text KeptCopyName(TextView path, const LocalDateTime& time, int attempt) {
  return DatedCopyName(PathFolder(path), PathFileName(path), u"changed elsewhere", time, attempt);
}

void FollowOtherWriter(ProgramState& state) {
  if (state.marked || state.warningOpen || !state.version.known || state.shownPath.empty()) return;
  const Text& path = state.shownPath;
  const FileStamp now = state.system.Inspect(path);
  // Removed: the editor keeps the text, and the next save writes it again.
  if (now.kind != PathKind::File || now == state.version.passedOver) return;
  // Read even where the stamp is the one remembered: another version of
  // the same size may come with the same time (a sync client, a tool that
  // keeps times, a disk that counts time in seconds); its bytes tell.
  FileBytes read = ReadFileBytes(state.system, path, kLargestNote, kReadAlongside);
  if (read.outcome == ReadOutcome::OpenFailed || read.outcome == ReadOutcome::Unreadable) return;  // next time
  if (read.outcome == ReadOutcome::Read && SameAsRemembered(state.version, read.bytes)) {
    state.version.stamp = read.stamp;  // touched, not changed
    return;
  }
  DecodedNote note;
  if (read.outcome == ReadOutcome::Read) note = DecodeNoteFile(read.bytes);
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

LineMerge MergeOtherVersion(const ProgramState& state, std::string_view ours, std::string_view theirs) {
  if (!DecodeNoteFile(theirs).whole) return {false, std::string(ours), false};
  return MergeLines(state.image.bytes, ours, theirs);
}

bool KeepOtherVersion(ProgramState& state, const Text& path, Text& text, std::string& bytes) {
  NoteVersion& version = state.version;
  if (!version.known) return true;
  const FileStamp now = state.system.Inspect(path);
  // Removed: written anew. A folder or a device: the save refuses it.
  if (now.kind != PathKind::File) return true;
  // The bytes are compared even where the stamp is the one remembered: a
  // version of the same size and time is another version all the same.
  auto file = state.system.OpenFile(path, kReadAlongside);
  if (!file) return false;
  // Only as much as the remembered version had, and one byte more, tells
  // a file that was merely touched.
  std::string head;
  if (!file->Read(static_cast<std::size_t>(version.stamp.size) + 1, head)) return false;
  if (SameAsRemembered(version, head)) {
    version.stamp = now;
    return true;
  }
  // Another version: merged where the two changed different lines. One
  // larger than any note is only kept.
  std::string theirs;
  const bool read = file->Rewind() && file->Read(static_cast<std::size_t>(kLargestNote) + 1, theirs) &&
                    static_cast<std::int64_t>(theirs.size()) <= kLargestNote;
  LineMerge merge = read ? MergeOtherVersion(state, bytes, theirs) : LineMerge{false, bytes, false};
  if (merge.clean) {
    if (std::optional<Text> shown = ShowMerge(state, text, merge.bytes)) {
      text = std::move(*shown);
      bytes = std::move(merge.bytes);
      // That version is in the editor now; it is what the save replaces.
      version.stamp = now;
      version.hash = NoteHash(theirs);
      return true;
    }
    merge.tookTheirs = false;  // the editor cannot hold the merge whole
  }
  const LocalDateTime time = state.system.LocalTime();
  std::uint64_t hash = kFreshHash;
  const Text kept = MakeNewFile(
      state.system, [&](int attempt) { return KeptCopyName(path, time, attempt); },
      [&](File& to) { return CopyInto(*file, to, hash); }, NewFileAccess::OwnerOnly);
  if (kept.empty()) return false;
  state.system.LimitAccessLike(kept, path);  // no more readable than the note
  // That version is safe now; it is what the save replaces.
  version.stamp = now;
  version.hash = hash;
  // The note keeps the user's text, with the other version's changes that
  // touch none of the user's.
  if (merge.tookTheirs) {
    if (std::optional<Text> shown = ShowMerge(state, text, merge.bytes)) {
      text = std::move(*shown);
      bytes = std::move(merge.bytes);
    }
  }
  return true;
}

}  // namespace orvel
