#include "files/safe_replace.h"

#include "files/new_file.h"
#include "files/path_text.h"

#include <string>

namespace orvel {

namespace {

enum class InPlace {
  Written,
  Untouched,  // nothing changed, or what the write covered was put back
  Damaged,    // cut short, and what it covered could not be put back
};

// The way for a note that cannot be replaced, once its whole new text is
// flushed beside it: its bytes written over, never emptied first. When a
// write fails part-way (a full disk), what it covered is put back.
InPlace WriteInPlace(System& system, const Text& path, std::string_view bytes, FileStamp* written) {
  std::string old;
  auto file = system.OpenFile(path, {FileAccess::ReadWrite, kShareRead, FileDisposition::OpenAlways});
  if (file) {
    if (!file->Read(bytes.size(), old) || !file->Rewind()) return InPlace::Untouched;
  } else {
    // A file that may be written but not read.
    file = system.OpenFile(path, {FileAccess::Write, kShareRead, FileDisposition::OpenExisting});
    if (!file) return InPlace::Untouched;
  }
  if (file->Write(bytes) && file->TruncateHere() && file->FlushToDisk()) {
    file.reset();
    if (written) *written = system.Inspect(path);
    return InPlace::Written;
  }
  const bool putBack = file->Rewind() && file->Write(old) &&
                       (old.size() >= bytes.size() || file->TruncateHere()) && file->FlushToDisk();
  return putBack ? InPlace::Untouched : InPlace::Damaged;
}

// Writes the note in place from its whole copy beside it, which goes once
// the note holds the new text, or once the note is as it was: it stays
// only where a write cut short could not be put back.
bool WriteInPlaceFromCopy(System& system, const Text& path, const Text& whole, std::string_view bytes,
                          FileStamp* written) {
  const InPlace done = WriteInPlace(system, path, bytes, written);
  if (done != InPlace::Damaged) system.RemoveFile(whole);
  return done == InPlace::Written;
}

// What an away copy holds before the bytes: the file's full path and the
// number of the file it is written into (its inode, its file index), each
// ended by a zero byte. Not the volume's: a disk may be given another
// device number when it is mounted again after a power cut, while its
// files keep theirs.
std::string AwayCopyHead(const Text& path, const FileIdentity& identity) {
  return TextToUtf8(path) + '\0' + std::to_string(identity.index) + '\0';
}

// The file's folder takes no new file: its whole new text goes to a
// folder of Orvel's own first, where the next start finds it whatever the
// write in place leaves.
ReplaceResult WriteInPlaceFromAwayCopy(System& system, const Text& path, std::string_view bytes, const Text& folder,
                                       FileStamp* written) {
  if (folder.empty()) return ReplaceResult::Failed;
  const Text away = AwayCopyPath(folder, path);
  const Text temp = TemporaryPath(away);
  auto file = OpenOwnFile(system, temp, true);
  if (!file) return ReplaceResult::Failed;
  const bool complete = file->Write(AwayCopyHead(path, system.Inspect(path).identity)) && file->Write(bytes) &&
                        file->FlushToDisk();
  file.reset();
  if (!complete || !system.ReplaceAtomically(temp, away)) {
    system.RemoveFile(temp);
    return ReplaceResult::Failed;
  }
  return WriteInPlaceFromCopy(system, path, away, bytes, written) ? ReplaceResult::Replaced : ReplaceResult::Failed;
}

// A whole copy in Orvel's own folder: written into its file, then gone.
// Only into the file it was made for: the removal of a copy whose write
// was done may not reach the disk (it is not flushed), and a note saved
// the usual way since is another file, with newer words. Such a copy
// stays unused rather than be thrown away unseen: a file system that
// numbers its files afresh at each mount (FAT under Linux) makes the
// copy of a write a cut stopped look the same.
void FinishAwayCopy(System& system, const Text& away) {
  auto copy = system.OpenFile(away, {FileAccess::Read, kShareRead, FileDisposition::OpenExisting});
  std::string held;
  if (!copy || !copy->Read((std::size_t{1} << 30) + 65536, held)) return;
  copy.reset();
  const std::size_t end = held.find('\0');
  const std::size_t headEnd = end == std::string::npos ? end : held.find('\0', end + 1);
  // Only ever named once whole: one without its head is no copy of Orvel's.
  if (headEnd == std::string::npos) return;
  const Text path = Utf8ToText(held.substr(0, end));
  const FileStamp now = system.Inspect(path);
  if (now.kind != PathKind::File) return;  // its disk may come back
  if (AwayCopyHead(path, now.identity) != std::string_view(held).substr(0, headEnd + 1)) return;
  if (WriteInPlace(system, path, std::string_view(held).substr(headEnd + 1), nullptr) == InPlace::Written) {
    system.RemoveFile(away);
  }
}

}  // namespace

Text AwayCopyPath(const Text& folder, const Text& path) { return folder + u"." + HashMark(path) + u".orvel-away"; }

Text WholeCopyPath(const Text& path) { return OwnPathBeside(path, u".orvel-whole"); }

void FinishCutShortWrite(System& system, const Text& notePath) {
  const Text path = system.ResolveLinks(notePath);
  const Text whole = WholeCopyPath(path);
  if (system.Inspect(whole).kind != PathKind::File) return;
  // A note with one name (or none left: a replacement cut short between
  // taking the old note away and naming the new one) takes the copy's
  // place in one step.
  const PathKind kind = system.Inspect(path).kind;
  if ((kind == PathKind::Missing || (kind == PathKind::File && system.LinkCount(path) <= 1)) &&
      system.ReplaceAtomically(whole, path)) {
    return;
  }
  auto copy = system.OpenFile(whole, {FileAccess::Read, kShareRead, FileDisposition::OpenExisting});
  std::string bytes;
  // Orvel's own copy of a note, so bounded by what a note may be.
  if (!copy || !copy->Read(std::size_t{1} << 30, bytes)) return;
  copy.reset();
  if (WriteInPlace(system, path, bytes, nullptr) == InPlace::Written) system.RemoveFile(whole);
}

void FinishCutShortSaves(System& system, const Text& folder) {
  if (folder.empty()) return;
  const Text saveEnd = u".orvel-save", wholeEnd = u".orvel-whole", awayEnd = u".orvel-away";
  const std::vector<Text> names = system.FolderEntries(folder);
  for (const Text& name : names) {
    if (name.size() < 2 || name.front() != u'.') continue;  // only Orvel names files so
    if (name.ends_with(wholeEnd) && name.size() > wholeEnd.size() + 1) {
      // The file the copy belongs to: the name inside it, or, for a name
      // too long to be held whole, the one in the folder whose copy it is
      // (a note not there any more gets it back when it is loaded).
      Text file = folder + name.substr(1, name.size() - 1 - wholeEnd.size());
      if (WholeCopyPath(file) != folder + name) {
        file.clear();
        for (const Text& other : names) {
          if (WholeCopyPath(folder + other) == folder + name) file = folder + other;
        }
      }
      if (!file.empty()) FinishCutShortWrite(system, file);
    } else if (name.ends_with(awayEnd)) {
      FinishAwayCopy(system, folder + name);
    } else if (name.ends_with(saveEnd)) {
      // A file being written now is held open without sharing, by this
      // Orvel or another: only one that nobody holds is left over. A save
      // that has just closed it and is about to rename it fails then, and
      // its next tick saves again.
      const Text temp = folder + name;
      if (system.OpenFile(temp, {FileAccess::ReadWrite, kShareNone, FileDisposition::OpenExisting}) ||
          system.Inspect(temp).kind == PathKind::Missing) {
        system.RemoveFile(temp);
      }
    }
  }
}

ReplaceResult SafeReplace(System& system, const Text& notePath, std::string_view bytes, const ReplaceWay& way,
                          FileStamp* written) {
  // A link stays a link: its target is written, with the temporary file
  // beside the target so that the rename stays on one file system.
  const Text path = system.ResolveLinks(notePath);
  const PathKind kind = system.Inspect(path).kind;
  if (kind == PathKind::Folder || kind == PathKind::Special) return ReplaceResult::Failed;  // only files are notes
  const Text temp = TemporaryPath(path);
  auto file = OpenOwnFile(system, temp, kind == PathKind::File);
  // No file can be made beside the note (its folder takes none): it is
  // never written over without its whole new text on the disk where the
  // next start finds it, Orvel's own folder. Where there is none, the save
  // fails, the note keeps its mark, and leaving it puts the words in a
  // rescue copy.
  if (!file) {
    if (kind != PathKind::File || !way.copyFolder) return ReplaceResult::Failed;
    return WriteInPlaceFromAwayCopy(system, path, bytes, way.copyFolder(), written);
  }
  const bool complete = file->Write(bytes) && file->FlushToDisk();
  file.reset();
  // The stamp of these bytes, taken before they become the note: a write
  // by someone else right after the rename still shows as another stamp.
  const FileStamp stamp = system.Inspect(temp);
  if (!complete) {
    system.RemoveFile(temp);  // a full disk, say: the note stays as it was
    return ReplaceResult::Failed;
  }
  if (kind == PathKind::Missing) {
    // Nothing to replace: the note is made in one step.
    if (!system.ReplaceAtomically(temp, path)) {
      system.RemoveFile(temp);
      return ReplaceResult::Failed;
    }
    if (written) *written = stamp;
    return ReplaceResult::Replaced;
  }
  // The whole new text goes beside the note under a name that says so
  // before the note is touched. A power cut may cut a replacement short
  // (Windows does not promise one step on the disk: the old note may be
  // gone before the new one has its name), a note with other names (hard
  // links) is written in place, and so may be one that another program
  // holds without sharing its deletion: whatever the note is left as, the
  // next start finishes the write from that copy.
  const Text whole = WholeCopyPath(path);
  if (!system.ReplaceAtomically(temp, whole)) {
    system.RemoveFile(temp);
    return ReplaceResult::Failed;
  }
  // A rename would give this name a new file and leave the old text under
  // the others: such a note is written in place at once.
  if (system.LinkCount(path) <= 1) {
    for (int attempt = 1; attempt <= kReplaceTries; ++attempt) {
      if (attempt > 1) system.Pause(kReplacePause);
      if (system.ReplaceAtomically(whole, path)) {
        if (written) *written = stamp;
        return ReplaceResult::Replaced;
      }
    }
    if (way.whenHeld == WhenHeld::Fail) {
      // Left as it was; the whole copy goes, and a later write tries again.
      system.RemoveFile(whole);
      return ReplaceResult::Held;
    }
  }
  return WriteInPlaceFromCopy(system, path, whole, bytes, written) ? ReplaceResult::Replaced : ReplaceResult::Failed;
}

bool ReplaceFileSafely(System& system, const Text& path, std::string_view bytes, FileStamp* written) {
  return SafeReplace(system, path, bytes, ReplaceWay{}, written) == ReplaceResult::Replaced;
}

}  // namespace orvel
