#include "files/safe_replace.h"

#include "files/path_text.h"

namespace orvel {

namespace {

// The temporary file is Orvel's own: made new, never opened when something
// of that name is there and never through a link. One left by a save that
// was cut short (a kill, a crash) is removed first; removing a link that
// someone put there removes the link, not what it points to. Where it
// replaces a note, nobody else may read the words while they wait there:
// the replacement gives them the note's rights. A new note's is made as
// any new file.
std::unique_ptr<File> OpenOwnFile(System& system, const Text& temp, bool ownerOnly) {
  const FileMode kNew{FileAccess::ReadWrite, kShareNone, FileDisposition::CreateNew, ownerOnly};
  if (auto file = system.OpenFile(temp, kNew)) return file;
  if (system.Inspect(temp).kind == PathKind::Folder || !system.RemoveFile(temp)) return nullptr;
  return system.OpenFile(temp, kNew);
}

// The last way left, where no file can be made beside the note or the note
// cannot be replaced: its bytes written over, never emptied first. When a
// write fails part-way (a full disk), what it covered is put back.
bool WriteInPlace(System& system, const Text& path, std::string_view bytes, FileStamp* written) {
  std::string old;
  auto file = system.OpenFile(path, {FileAccess::ReadWrite, kShareRead, FileDisposition::OpenAlways});
  if (file) {
    if (!file->Read(bytes.size(), old) || !file->Rewind()) return false;
  } else {
    // A file that may be written but not read.
    file = system.OpenFile(path, {FileAccess::Write, kShareRead, FileDisposition::OpenExisting});
    if (!file) return false;
  }
  if (file->Write(bytes) && file->TruncateHere() && file->FlushToDisk()) {
    file.reset();
    if (written) *written = system.Inspect(path);
    return true;
  }
  if (file->Rewind() && file->Write(old) && old.size() < bytes.size()) file->TruncateHere();
  file->FlushToDisk();
  return false;
}

}  // namespace

Text WholeCopyPath(const Text& path) { return PathFolder(path) + u"." + PathFileName(path) + u".orvel-whole"; }

void FinishCutShortWrite(System& system, const Text& notePath) {
  const Text path = system.ResolveLinks(notePath);
  const Text whole = WholeCopyPath(path);
  if (system.Inspect(whole).kind != PathKind::File) return;
  auto copy = system.OpenFile(whole, {FileAccess::Read, kShareRead, FileDisposition::OpenExisting});
  std::string bytes;
  // Orvel's own copy of a note, so bounded by what a note may be.
  if (!copy || !copy->Read(std::size_t{1} << 30, bytes)) return;
  copy.reset();
  if (WriteInPlace(system, path, bytes, nullptr)) system.RemoveFile(whole);
}

bool ReplaceFileSafely(System& system, const Text& notePath, std::string_view bytes, FileStamp* written) {
  // A link stays a link: its target is written, with the temporary file
  // beside the target so that the rename stays on one file system.
  const Text path = system.ResolveLinks(notePath);
  const PathKind kind = system.Inspect(path).kind;
  if (kind == PathKind::Folder || kind == PathKind::Special) return false;  // only files are notes
  const Text temp = PathFolder(path) + u"." + PathFileName(path) + u".orvel-save";
  if (auto file = OpenOwnFile(system, temp, kind == PathKind::File)) {
    const bool complete = file->Write(bytes) && file->FlushToDisk();
    file.reset();
    // The stamp of these bytes, taken before they become the note: a write
    // by someone else right after the rename still shows as another stamp.
    const FileStamp stamp = system.Inspect(temp);
    if (!complete) {
      system.RemoveFile(temp);  // a full disk, say: the note stays as it was
      return false;
    }
    // A note with other names (hard links): a rename would give this name
    // a new file and leave the old text under the others. It is written in
    // place, but only once the whole new text is flushed beside it under a
    // name that says so: a crash in the middle leaves that copy, and the
    // next load of the note finishes the write from it.
    if (kind == PathKind::File && system.LinkCount(path) > 1) {
      const Text whole = WholeCopyPath(path);
      if (!system.ReplaceAtomically(temp, whole)) {
        system.RemoveFile(temp);
        return false;
      }
      const bool inPlace = WriteInPlace(system, path, bytes, written);
      if (inPlace) system.RemoveFile(whole);
      return inPlace;  // where it failed, the copy stays for the next load
    }
    if (system.ReplaceAtomically(temp, path)) {
      if (written) *written = stamp;
      return true;
    }
    system.RemoveFile(temp);
    // Replacing failed though a file could be made: another program holds
    // the note without sharing its deletion. Nothing else is worth a try
    // where there is no note to hold.
    if (kind == PathKind::Missing) return false;
  }
  return WriteInPlace(system, path, bytes, written);
}

}  // namespace orvel
