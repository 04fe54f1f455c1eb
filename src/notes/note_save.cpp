#include "notes/note_save.h"

#include <cstdlib>

#include "core/app_title.h"
#include "core/number_text.h"
#include "files/path_text.h"
#include "files/safe_replace.h"
#include "notes/note_encoder.h"
#include "notes/note_rules.h"
#include "notes/note_text.h"
#include "notes/other_writers.h"

namespace orvel {

namespace {

constexpr std::int64_t kChangeThrottle = 200;  // milliseconds

std::int32_t MillisecondClock(System& system) { return Low32(system.MonotonicMilliseconds()); }

}  // namespace

const Text& SaveTarget(const ProgramState& state) {
  return state.shownPath.empty() ? state.notePath : state.shownPath;
}

Text TitleBar(TextView fileName, std::int64_t length, bool modified, std::optional<PastLimit> past) {
  Text title = Text(kAppTitle) + u" - " + Text(fileName) + (modified ? u"* [" : u" [") + DecimalText(length) + u" ch";
  if (past) title += u", " + DecimalText(past->bytes) + u" bytes, over " + DecimalText(past->limit);
  return title + u"] ";
}

// The editor's own counts, not its text: a key costs the same in a note of
// any size.
std::int32_t TextLength(ProgramState& state) {
  return static_cast<std::int32_t>(state.toolkit.ControlTextLength(kMainWindow, kEditor));
}

void SetNoteTitle(ProgramState& state, bool modified) {
  // The user learns that the note is past its limit from the title, which
  // takes no key from them. Characters are counted at every change, bytes
  // at every load and save: a note of many-byte characters passes the limit
  // in bytes first.
  const std::int32_t length = TextLength(state);
  const std::int64_t limit = TextLimit(state.notePath);
  const auto bytes = static_cast<std::int64_t>(state.image.bytes.size());
  std::optional<PastLimit> past;
  if (length > limit || bytes > limit) past = PastLimit{bytes, limit};
  state.toolkit.SetTitle(kMainWindow, TitleBar(PathFileName(state.notePath), length, modified, past));
  state.titleMarked = modified;
}

void TrackChange(ProgramState& state) {
  // Every change marks the note, whatever its length and however soon it
  // follows the last one: nothing typed may go unsaved.
  state.marked = true;
  const std::int64_t now = MillisecondClock(state.system);
  if (std::llabs(now - state.lastChangeCheck) <= kChangeThrottle) {
    // Too soon to count the text again. A clean title still turns
    // marked at once; a marked one catches up with the next measured change
    // or the tick.
    if (!state.titleMarked) SetNoteTitle(state, true);
    return;
  }
  SetNoteTitle(state, true);
  state.lastChangeCheck = MillisecondClock(state.system);
}

void ShowSizeWarning(ProgramState& state) {
  // While the box is open, ticks start neither another save nor another box.
  state.warningOpen = true;
  state.toolkit.ShowMessageBox(u"Error", u"Unsupported format or size", BoxIcon::Error);
  state.warningOpen = false;
}

std::string NoteBytesFor(const ProgramState& state, const Text& text) {
  // The image always matches (it was checked when it was taken); were it
  // ever not to, the words still go to disk, in the plain form.
  std::optional<std::string> edited = EncodeEditedNote(state.image.bytes, state.image.shown, text);
  return edited ? std::move(*edited) : EncodeNoteFile(text);
}

bool SaveMarkedNote(ProgramState& state) {
  if (!state.marked) return true;
  // A note past its limit is saved whole all the same, and opens again:
  // the title says how far past it is.
  Text text = state.toolkit.ControlText(kMainWindow, kEditor);
  std::string bytes = NoteBytesFor(state, text);
  FileStamp written;
  // A version someone else wrote meanwhile is merged into the text, or
  // kept beside the note, first.
  if (!KeepOtherVersion(state, SaveTarget(state), text, bytes) ||
      !ReplaceFileSafely(state.system, SaveTarget(state), bytes, &written)) {
    // Nothing reached the disk: the note stays marked for the next tick, and
    // the count in the title catches up with the text.
    SetNoteTitle(state, true);
    return false;
  }
  const auto length = static_cast<std::int32_t>(text.size());
  RememberVersion(state, written, std::move(bytes), std::move(text));
  state.marked = false;
  SetNoteTitle(state, false);
  state.savedLength = length;
  return true;
}

void AutoSave(ProgramState& state) {
  if (state.warningOpen) return;  // the save goes on once the box is closed
  if (state.marked) {
    SaveMarkedNote(state);
  } else {
    FollowOtherWriter(state);
  }
}

}  // namespace orvel
