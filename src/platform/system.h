// What Orvel asks of the operating system beside the window system: files,
// folders, paths and clocks. One implementation per platform (win32, posix)
// and an in-memory one (fake) for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace orvel {

// What a file is opened for.
enum class FileAccess { Read, Write, ReadWrite };

// What other openers of the same file may do meanwhile (bits).
enum FileShare : unsigned {
  kShareNone = 0,
  kShareRead = 1,
  kShareWrite = 2,
};

// What happens when the file is, or is not, there.
enum class FileDisposition {
  OpenExisting,      // open it; fail when it is missing
  OpenAlways,        // open it; create it empty when it is missing
  CreateAlways,      // create it, or empty it when it exists
  TruncateExisting,  // empty it; fail when it is missing
  CreateNew,         // create it; fail when anything of that name is there,
                     // a link included (which is never followed)
};

struct FileMode {
  FileAccess access = FileAccess::Read;
  unsigned share = kShareRead;
  FileDisposition disposition = FileDisposition::OpenExisting;
  // A file this opens makes: the system's default permissions, or none for
  // anybody but its owner (a copy of a note, a temporary file: words that
  // must not become readable to others, even for a moment).
  bool ownerOnly = false;
};

// An open file. Destroying it closes it.
class File {
 public:
  virtual ~File() = default;
  // Reads from the current position into `bytes` until the end of the file
  // or until `most` bytes were read, whichever comes first. False when a
  // read failed part-way; what was read before that stays in `bytes`.
  virtual bool Read(std::size_t most, std::string& bytes) = 0;
  // Reads from the current position to the end. Only for files whose size
  // is bounded by what they are (the settings file is bounded by its
  // reader).
  bool ReadToEnd(std::string& bytes) { return Read(static_cast<std::size_t>(-1), bytes); }
  // Writes all of `bytes` at the current position.
  virtual bool Write(std::string_view bytes) = 0;
  // Moves the position to the start of the file.
  virtual bool Rewind() = 0;
  // Cuts the file off at the current position.
  virtual bool TruncateHere() = 0;
  // Pushes what was written through to the disk.
  virtual bool FlushToDisk() = 0;
};

// The local calendar date and time of day, to the second.
struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Results of PathSize besides a file's size in bytes.
inline constexpr std::int64_t kPathMissing = -1;
inline constexpr std::int64_t kPathIsFolder = -2;
inline constexpr std::int64_t kPathIsSpecial = -3;

// What a path names. Only a regular file can be a note: a pipe, a socket or
// a device may never end, never answer, or be no file at all.
enum class PathKind { Missing, Folder, File, Special };

// Which file a path leads to: the volume and the file's number on it
// (device and inode; volume serial and file index on Windows). Another
// file put in the note's place, by a rename say, has another identity
// even where its size and time are the note's. Zero where unknown.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What a path names now, with the size, the modification time (in the
// platform's finest unit) and the identity of a file. Two stamps that
// differ mean that the file was written or replaced in between; a write in
// place that keeps size and time is not seen (only the bytes tell).
struct FileStamp {
  PathKind kind = PathKind::Missing;
  std::int64_t size = 0;
  std::int64_t modified = 0;
  FileIdentity identity;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Work that may wait on a disk, done on a thread of its own so that the
// window's thread never does. What the work writes is read once Done().
class AsideWork {
 public:
  virtual ~AsideWork() = default;
  // Whether the work has finished; never waits.
  virtual bool Done() = 0;
  // Waits at most this long for the work to finish; true once it has. A
  // work that never finishes (a disk that hangs) is left to itself.
  virtual bool WaitDone(std::int64_t milliseconds) = 0;
};

// Runs the work on a new thread and returns at once.
std::shared_ptr<AsideWork> StartOnThread(std::function<void()> work);

// The end of the program, for `main` to return: the status, where no work
// started on a thread still runs. Where some does (stuck on a disk that
// has not answered), the process ends here at once, with that status and
// no destructor run: the thread uses the system services and the
// program's own statics, and the disk may answer at any moment of a
// normal end, after they are gone. Only called once the words are safe
// (saved, or in a rescue copy) and the settings written or given up on.
int EndOfProgram(int status);

// Puts the calling thread to sleep for this long.
void PauseThread(std::int64_t milliseconds);

class System {
 public:
  virtual ~System() = default;

  // Opens a file, or gives null when the open fails (missing, refused,
  // a folder, held by another opener whose sharing forbids it, ...).
  virtual std::unique_ptr<File> OpenFile(const Text& path, const FileMode& mode) = 0;

  // What the path names, following links. Trailing separators are
  // ignored; a drive root or the file-system root is a folder. Never opens
  // the thing itself, so a pipe or a device cannot hold it up.
  virtual FileStamp Inspect(const Text& path) = 0;

  // kPathMissing, kPathIsFolder, kPathIsSpecial, or the size of the file in
  // bytes.
  std::int64_t PathSize(const Text& path) {
    const FileStamp stamp = Inspect(path);
    switch (stamp.kind) {
      case PathKind::Missing: return kPathMissing;
      case PathKind::Folder: return kPathIsFolder;
      case PathKind::Special: return kPathIsSpecial;
      case PathKind::File: break;
    }
    return stamp.size;
  }

  // The file that writing `path` must change: the path itself, or, where it
  // is a symbolic link (a chain of them, or a junction on Windows), the
  // path the links end at, whether or not that exists yet.
  virtual Text ResolveLinks(const Text& path) = 0;

  // Puts the file `source` in the place of `target` in one step, so that
  // `target` holds its old bytes or all of the new ones, never a mix; the
  // replacement is pushed through to the disk. Works whether or not
  // `target` exists. `target` keeps its permissions, and its owner and
  // group where the process may set them; a new `target` keeps the
  // permissions `source` has. Fails, changing nothing, where
  // `target` may not be replaced (write-protected, a folder, a pipe or a
  // device, or held open by a program that does not share it for deletion).
  // `target` is no link: callers resolve links first.
  //
  // What a power cut during the call leaves is the platform's: natively
  // the rename is one step on the disk; Windows documents only that the
  // move is on the disk once the call returns, not that replacing a file
  // is one step there (the old file may be gone before the new one has
  // its name). Callers that replace a file worth keeping first put the new
  // one under a name of its own (see ReplaceFileSafely).
  virtual bool ReplaceAtomically(const Text& source, const Text& target) = 0;

  // Gives the file `source` the name `target` in the same folder, where
  // nothing stands at `target` (a file, a folder or a link: the call then
  // fails and changes nothing, so it never replaces anything, even one
  // made a moment before), and pushes the new name through to the disk.
  virtual bool MoveToNewName(const Text& source, const Text& target) = 0;

  // The names (not paths) of what the folder holds: files, folders and
  // links alike, without "." and "..". Empty where the folder is not there
  // or cannot be read.
  virtual std::vector<Text> FolderEntries(const Text& folder) = 0;

  // Gives the file `copy`, made owner-only, no more than the permissions
  // of `original`: the group's and everybody's rights it has, and its group
  // where this process may give it (the group's rights only then). Nothing
  // changes where `original` is not there. Where the platform keeps rights
  // in the folder (Windows), the copy keeps what its folder gives it.
  virtual void LimitAccessLike(const Text& copy, const Text& original) = 0;

  // How many names (hard links) the file at the path has; 1 where the
  // file system has no such thing, 0 where there is no file.
  virtual int LinkCount(const Text& path) = 0;

  // Deletes a file. False when it failed.
  virtual bool RemoveFile(const Text& path) = 0;

  // Creates one folder (its parent must exist) and, where the platform can
  // (natively: its parent's flush), pushes it through to the disk, so that
  // what is later written into it and flushed cannot vanish with it.
  // False when it failed.
  virtual bool CreateFolder(const Text& path) = 0;

  // The path as a full one: a relative path counts from the process's
  // current folder (on Windows "D:notes" from drive D's own current
  // folder, "\\notes" from the current drive's root), and "." and ".."
  // are taken out, so that the same file is named from any folder. Empty
  // text stays empty.
  virtual Text FullPath(const Text& path) = 0;

  // The full path of the running program file.
  virtual Text ProgramPath() = 0;

  // The user's documents folder, as the platform names it (with or without
  // a trailing separator), or nothing when the platform cannot say.
  virtual std::optional<Text> DocumentsFolder() = 0;

  // The user's own folder for data files that programs keep for the user,
  // where no documents folder takes Orvel's: $XDG_DATA_HOME, else
  // ~/.local/share, natively; the roaming application data folder on
  // Windows. With or without a trailing separator; it may not exist yet.
  // Nothing when the platform cannot say.
  virtual std::optional<Text> UserDataFolder() = 0;

  // The folders that the system installs programs into (/usr and the like
  // natively, the program files folders on Windows), each with a trailing
  // separator: a program under one of them was put there by an installer or
  // a package.
  virtual std::vector<Text> ProgramFolders() = 0;

  // The system's folder for temporary files (with or without a trailing
  // separator), or nothing when the platform cannot say.
  virtual std::optional<Text> TemporaryFolder() = 0;

  // The user's own folder for data that programs keep and nobody else
  // reads, which lasts across restarts: $XDG_STATE_HOME, else
  // ~/.local/state, natively; the local application data folder on
  // Windows. With or without a trailing separator; it may not exist yet.
  // Nothing when the platform cannot say.
  virtual std::optional<Text> PrivateDataFolder() = 0;

  // The separator that this platform puts between folder names.
  virtual char16_t PathSeparator() const = 0;

  // Whether this user may make files in the folder (false for a folder
  // that is not there).
  virtual bool MayWriteIn(const Text& folder) = 0;

  // Starts another program with one parameter text and does not wait for
  // it. False when it could not be started.
  virtual bool StartProgram(const Text& program, const Text& parameters) = 0;

  // Asks the desktop's file manager to show the file, selected, and does
  // not wait for it. False when nothing could be started.
  virtual bool ShowInFileManager(const Text& path) = 0;

  // Lower case, one UTF-16 code unit at a time, by the platform's rules.
  virtual Text LowerCase(const Text& text) = 0;

  // The character set of 8-bit files that are not UTF-8 (files of older
  // programs): the system's ANSI code page on Windows, the locale's
  // charset natively where that is not UTF-8 (nor plain ASCII). Elsewhere,
  // and on every system that names none, Windows-1252, which gives every
  // byte a character.
  virtual const Charset& LegacyCharset() { return Windows1252(); }

  virtual LocalDateTime LocalTime() = 0;

  // Milliseconds of a monotonic clock that counts from the start of the
  // system, not of the program.
  virtual std::int64_t MonotonicMilliseconds() = 0;

  // Waits this long on the calling thread: only aside, never on the
  // window's thread (a save that gives another program a moment to let go
  // of the note).
  virtual void Pause(std::int64_t milliseconds) { PauseThread(milliseconds); }

  // Starts work that uses this system's files away from the calling
  // thread: every call of a System may be made from any thread. A work
  // that hangs keeps what it captured alive; it holds no reference to the
  // caller's state.
  virtual std::shared_ptr<AsideWork> StartAside(std::function<void()> work) {
    return StartOnThread(std::move(work));
  }
};

// The system services of the platform this program was built for.
std::unique_ptr<System> MakePlatformSystem();

}  // namespace orvel
