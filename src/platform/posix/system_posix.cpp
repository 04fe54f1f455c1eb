// System services on Linux and other POSIX systems: files read and
// replaced whole (a temporary file in the same folder, flushed, renamed
// over), folders, paths as bytes (a name need not be UTF-8), the clocks,
// starting another program. The termination signals are
// termination_signals.cpp's.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cwctype>
#include <cstdio>
#include <locale.h>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/system.h"

namespace orvel {

namespace {

// A file name is any bytes: those that are not UTF-8 travel in the text as
// lone surrogates and come back as they were, so the text names that file
// and never a namesake whose name holds U+FFFD.
std::string NativePath(const Text& path) { return TextToNativeBytes(path); }

// Pushes the names in the folder that holds `path` through to the disk: a
// new name, a rename or a new folder reaches it only with its folder.
void FlushFolderOf(const std::string& path) {
  const std::size_t cut = path.find_last_of('/');
  const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : path.substr(0, cut);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}
Text PathText(std::string_view native) { return NativeBytesToText(native); }

// What a new file asks for; the process's umask takes from it.
constexpr mode_t kNewFileMode = 0644;

// A path as a file URI: every byte but the unreserved ones and '/' in %XX
// form, so that a comma or a space in a name stays part of it.
std::string FileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri;
}

// An argument list as execvp takes it; the strings stay with `words`.
std::vector<char*> ArgumentList(std::vector<std::string>& words) {
  std::vector<char*> list;
  for (std::string& word : words) list.push_back(word.data());
  list.push_back(nullptr);
  return list;
}

// POSIX has no sharing modes. The nearest equivalent is a protocol of
// advisory open-file-description locks on bytes far beyond any real file
// size: every opener holds a shared lock on one "has" byte for each right it
// uses and on one "deny" byte for each right it refuses to share, and an
// open is refused when a right it wants is denied by another opener, or a
// right it denies is in use by another opener. This binds every program
// that follows the same protocol (every Orvel), not other programs, which
// POSIX cannot stop.
constexpr off_t kLockBase = off_t{1} << 62;
enum LockByte : off_t { kHasRead = 0, kDenyRead = 1, kHasWrite = 2, kDenyWrite = 3 };

struct flock OneByte(LockByte which, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLockBase + which;
  lock.l_len = 1;
  return lock;
}

bool LockedByOther(int fd, LockByte which) {
  struct flock probe = OneByte(which, F_WRLCK);
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

bool HoldShared(int fd, LockByte which) {
  struct flock lock = OneByte(which, F_RDLCK);
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  bool Read(std::size_t most, std::string& bytes) override {
    char buffer[65536];
    while (most > 0) {
      const ssize_t got = read(fd_, buffer, most < sizeof buffer ? most : sizeof buffer);
      if (got == 0) return true;
      if (got < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      bytes.append(buffer, static_cast<std::size_t>(got));
      most -= static_cast<std::size_t>(got);
    }
    return true;
  }

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t put = write(fd_, bytes.data(), bytes.size());
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
  }

  bool Rewind() override { return lseek(fd_, 0, SEEK_SET) == 0; }

  bool TruncateHere() override {
    const off_t here = lseek(fd_, 0, SEEK_CUR);
    return here >= 0 && ftruncate(fd_, here) == 0;
  }

  bool FlushToDisk() override { return fsync(fd_) == 0; }

 private:
  int fd_;
};

// The locale's character set, through the C library's iconv: a
// conversion that meets a byte or a character the other side has not
// fails as a whole (no stand-in, no transliteration).
class LocaleCharset final : public Charset {
 public:
  explicit LocaleCharset(std::string name) : name_(std::move(name)) {}

  // Whether the C library converts between this set and UTF-16 at all.
  static bool Known(const std::string& name) {
    const iconv_t probe = iconv_open("UTF-16LE", name.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(probe);
    return true;
  }

  std::optional<Text> Decode(std::string_view bytes) const override {
    std::optional<std::string> wide = Convert("UTF-16LE", name_.c_str(), bytes);
    if (!wide) return std::nullopt;
    Text text(wide->size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
      text[i] = static_cast<char16_t>(static_cast<unsigned char>((*wide)[2 * i]) |
                                      (static_cast<unsigned char>((*wide)[2 * i + 1]) << 8));
    }
    return text;
  }

  std::optional<std::string> Encode(TextView text) const override {
    std::string wide;
    wide.reserve(text.size() * 2);
    for (const char16_t c : text) {
      wide.push_back(static_cast<char>(c & 0xFF));
      wide.push_back(static_cast<char>(c >> 8));
    }
    return Convert(name_.c_str(), "UTF-16LE", wide);
  }

 private:
  // A conversion of its own for each call: iconv keeps state, and a save
  // may run beside a load.
  static std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(in.size() * 4 + 16, '\0');
    char* source = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char* target = out.data();
    std::size_t room = out.size();
    const bool converted = iconv(cd, &source, &left, &target, &room) != static_cast<std::size_t>(-1) &&
                           iconv(cd, nullptr, nullptr, &target, &room) != static_cast<std::size_t>(-1) && left == 0;
    iconv_close(cd);
    if (!converted) return std::nullopt;
    out.resize(out.size() - room);
    return out;
  }

  std::string name_;
};

// The charset that the user's locale names (LC_ALL, LC_CTYPE, LANG), read
// without setting the program's locale. None where it is UTF-8, plain
// ASCII (the C locale), or one the C library cannot convert.
std::unique_ptr<Charset> UsersLegacyCharset() {
  const locale_t users = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (!users) return nullptr;
  const char* named = nl_langinfo_l(CODESET, users);
  std::string name = named ? named : "";
  freelocale(users);
  std::string upper;
  for (const char c : name) upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  if (upper.empty() || upper == "UTF-8" || upper == "UTF8" || upper == "ANSI_X3.4-1968" || upper == "ASCII" ||
      !LocaleCharset::Known(name)) {
    return nullptr;
  }
  return std::make_unique<LocaleCharset>(name);
}

class PosixSystem final : public System {
 public:
  PosixSystem() : legacy_(UsersLegacyCharset()) {}

  const Charset& LegacyCharset() override { return legacy_ ? *legacy_ : Windows1252(); }

  std::unique_ptr<File> OpenFile(const Text& path, const FileMode& mode) override {
    if (path.empty()) return nullptr;
    const bool wantsRead = mode.access != FileAccess::Write;
    const bool wantsWrite = mode.access != FileAccess::Read;
    // Never waits for a pipe's other end, and never makes a terminal the
    // program's own; what is not a regular file is refused below.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (mode.disposition == FileDisposition::OpenAlways ||
        mode.disposition == FileDisposition::CreateAlways) {
      flags |= O_CREAT;
    }
    // A new file is only ever our own: not opened when anything of that
    // name is there, and never through a link someone put in its place.
    if (mode.disposition == FileDisposition::CreateNew) flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
    // A lock needs a descriptor that can read, so a write-only open reads
    // too where the file allows it.
    int fd = -1;
    const mode_t made = mode.ownerOnly ? 0600 : kNewFileMode;
    if (wantsWrite) {
      fd = open(NativePath(path).c_str(), flags | O_RDWR, made);
      if (fd < 0 && !wantsRead) fd = open(NativePath(path).c_str(), flags | O_WRONLY, made);
    } else {
      fd = open(NativePath(path).c_str(), flags | O_RDONLY);
    }
    if (fd < 0) return nullptr;
    auto file = std::make_unique<PosixFile>(fd);

    struct stat info {};
    // Only regular files are opened: a pipe, a socket or a device may never
    // end or never answer, and writing one is no save.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    // A file without any write permission counts as read-only for every
    // user, root included, as the read-only attribute does on Windows.
    if (wantsWrite && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return nullptr;

    if ((wantsRead && LockedByOther(fd, kDenyRead)) ||
        (wantsWrite && LockedByOther(fd, kDenyWrite)) ||
        (!(mode.share & kShareRead) && LockedByOther(fd, kHasRead)) ||
        (!(mode.share & kShareWrite) && LockedByOther(fd, kHasWrite))) {
      return nullptr;  // a sharing violation: nothing was changed
    }
    if (wantsRead) HoldShared(fd, kHasRead);
    if (wantsWrite) HoldShared(fd, kHasWrite);
    if (!(mode.share & kShareRead)) HoldShared(fd, kDenyRead);
    if (!(mode.share & kShareWrite)) HoldShared(fd, kDenyWrite);

    // Emptying comes after the sharing checks, so that a refused open
    // leaves the file as it was.
    if (mode.disposition == FileDisposition::CreateAlways ||
        mode.disposition == FileDisposition::TruncateExisting) {
      if (ftruncate(fd, 0) != 0) return nullptr;
    }
    return file;
  }

  FileStamp Inspect(const Text& path) override {
    if (path.empty()) return {};
    std::string native = NativePath(path);
    while (native.size() > 1 && (native.back() == '/' || native.back() == '\\')) native.pop_back();
    if (native == "\\") native = "/";
    struct stat info {};
    if (stat(native.c_str(), &info) != 0) return {};
    if (S_ISDIR(info.st_mode)) return {PathKind::Folder, 0, 0, {}};
    if (!S_ISREG(info.st_mode)) return {PathKind::Special, 0, 0, {}};
    return {PathKind::File, static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)}};
  }

  // Follows the links one at a time, so that a link whose target is not
  // there yet still names where the note is to be made. A relative target
  // counts from the link's own folder.
  Text ResolveLinks(const Text& path) override {
    std::string current = NativePath(path);
    for (int hop = 0; hop < 40; ++hop) {
      struct stat info {};
      if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return PathText(current);
      std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
      const ssize_t got = readlink(current.c_str(), target.data(), target.size());
      if (got <= 0 || static_cast<std::size_t>(got) >= target.size()) return path;
      target.resize(static_cast<std::size_t>(got));
      if (target.front() != '/') {
        const std::size_t slash = current.find_last_of('/');
        if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
      }
      current = target;
    }
    return path;  // a loop: the link is left to fail as a link
  }

  bool ReplaceAtomically(const Text& source, const Text& target) override {
    const std::string from = NativePath(source), to = NativePath(target);
    struct stat mine {};
    if (lstat(from.c_str(), &mine) != 0 || !S_ISREG(mine.st_mode)) return false;
    struct stat info {};
    if (lstat(to.c_str(), &info) == 0) {
      // A link, a folder, a pipe or a device is never replaced by a file.
      if (!S_ISREG(info.st_mode)) return false;
      // rename() would replace a write-protected file; Orvel does not.
      if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
      // Nor one that another Orvel holds open denying writes (its settings
      // file, say): a replacement is a write, as on Windows, where a file
      // held open without delete sharing cannot be replaced.
      const int held = open(to.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
      if (held >= 0) {
        const bool denied = LockedByOther(held, kDenyWrite);
        close(held);
        if (denied) return false;
      }
      // The note keeps its owner and group where this process may give
      // them (root may; a member of the group may give the group), then its
      // permissions, which a change of owner may have cut.
      if (mine.st_uid != info.st_uid || mine.st_gid != info.st_gid) {
        if (lchown(from.c_str(), info.st_uid, info.st_gid) != 0) lchown(from.c_str(), static_cast<uid_t>(-1), info.st_gid);
      }
      chmod(from.c_str(), info.st_mode & 07777);
    }
    if (rename(from.c_str(), to.c_str()) != 0) return false;
    // The rename itself reaches the disk only with its folder.
    FlushFolderOf(to);
    return true;
  }

  bool MoveToNewName(const Text& source, const Text& target) override {
    const std::string from = NativePath(source), to = NativePath(target);
    // One step that never replaces anything. A file system that cannot
    // (EINVAL) gets a second name for the file and takes the first away,
    // which refuses a name that is taken as well; one without second names
    // (FAT) a rename after a look, the only way left there.
    bool moved = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
    if (!moved && (errno == EINVAL || errno == ENOSYS)) {
      if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        moved = true;
      } else if (errno == EPERM || errno == EOPNOTSUPP) {
        struct stat there {};
        moved = lstat(to.c_str(), &there) != 0 && errno == ENOENT && rename(from.c_str(), to.c_str()) == 0;
      }
    }
    if (!moved) return false;
    FlushFolderOf(to);
    return true;
  }

  std::vector<Text> FolderEntries(const Text& folder) override {
    std::vector<Text> names;
    DIR* listing = opendir(NativePath(folder).c_str());
    if (!listing) return names;
    while (const dirent* entry = readdir(listing)) {
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.push_back(PathText(name));
    }
    closedir(listing);
    return names;
  }

  int LinkCount(const Text& path) override {
    struct stat info {};
    if (stat(NativePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<int>(info.st_nlink);
  }

  void LimitAccessLike(const Text& copy, const Text& original) override {
    struct stat note {};
    if (stat(NativePath(original).c_str(), &note) != 0) return;
    const std::string native = NativePath(copy);
    // The group's rights only go with the note's group: under another
    // group they would open the words to other people.
    struct stat made {};
    if (lstat(native.c_str(), &made) != 0 || !S_ISREG(made.st_mode)) return;
    if (made.st_gid != note.st_gid) lchown(native.c_str(), static_cast<uid_t>(-1), note.st_gid);
    const bool sameGroup = lstat(native.c_str(), &made) == 0 && made.st_gid == note.st_gid;
    const mode_t shared = note.st_mode & (sameGroup ? 0066 : 0006);
    chmod(native.c_str(), 0600 | shared);
  }

  bool RemoveFile(const Text& path) override { return unlink(NativePath(path).c_str()) == 0; }

  bool CreateFolder(const Text& path) override {
    if (path.empty() || mkdir(NativePath(path).c_str(), 0755) != 0) return false;
    // A new folder's name reaches the disk with its parent's flush;
    // without it, a power cut could take the folder and every note saved
    // into it since.
    std::string native = NativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    FlushFolderOf(native);
    return true;
  }

  Text ProgramPath() override {
    std::string buffer(256, '\0');
    for (;;) {
      const ssize_t got = readlink("/proc/self/exe", buffer.data(), buffer.size());
      if (got < 0) return {};
      if (static_cast<std::size_t>(got) < buffer.size()) {
        buffer.resize(static_cast<std::size_t>(got));
        return PathText(buffer);
      }
      buffer.resize(buffer.size() * 2);
    }
  }

  // The XDG documents folder (XDG_DOCUMENTS_DIR in the environment or in
  // the user's user-dirs.dirs), else ~/Documents.
  std::optional<Text> DocumentsFolder() override {
    const char* homeEnv = std::getenv("HOME");
    const std::string home = homeEnv ? homeEnv : "";
    if (const char* fromEnv = std::getenv("XDG_DOCUMENTS_DIR"); fromEnv && *fromEnv) {
      return PathText(ExpandHome(fromEnv, home));
    }
    const char* configEnv = std::getenv("XDG_CONFIG_HOME");
    const std::string config =
        configEnv && *configEnv ? std::string(configEnv) : home.empty() ? "" : home + "/.config";
    if (!config.empty()) {
      std::ifstream dirs(config + "/user-dirs.dirs");
      std::string line;
      const std::string key = "XDG_DOCUMENTS_DIR=";
      while (std::getline(dirs, line)) {
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
          value = value.substr(1, value.size() - 2);
        }
        if (!value.empty()) return PathText(ExpandHome(value, home));
      }
    }
    if (home.empty()) return std::nullopt;
    return PathText(home + "/Documents");
  }

  char16_t PathSeparator() const override { return u'/'; }

  // The names alone say where a path leads, except where ".." follows a
  // symbolic link to a folder: the system then goes up from the link's
  // target, not from the folder the link stands in. So a path with ".."
  // in it takes its folder from the system (realpath) where that folder is
  // there; the note's own name is kept, a link included.
  Text FullPath(const Text& path) override {
    if (path.empty()) return {};
    std::string current;
    if (path.front() != u'/') {
      std::string buffer(4096, '\0');
      if (getcwd(buffer.data(), buffer.size())) current = buffer.c_str();
      if (current.empty()) return path;  // the current folder is gone
    }
    const Text lexical = LexicalFullPath(path, {PathStyle::Posix, PathText(current), {}});
    const std::string whole = (path.front() == u'/' ? std::string() : current + "/") + NativePath(path);
    if (("/" + whole + "/").find("/../") == std::string::npos) return lexical;
    const std::size_t slash = whole.find_last_of('/');
    const std::string name = whole.substr(slash + 1);
    const bool folderOnly = name.empty() || name == "." || name == "..";
    const std::string folder = folderOnly ? whole : whole.substr(0, slash + 1);
    char* real = realpath(folder.empty() ? "/" : folder.c_str(), nullptr);
    if (!real) return lexical;
    std::string resolved = real;
    std::free(real);
    if (!folderOnly) resolved += (resolved == "/" ? "" : "/") + name;
    return PathText(resolved);
  }

  std::optional<Text> PrivateDataFolder() override {
    if (const char* fromEnv = std::getenv("XDG_STATE_HOME"); fromEnv && fromEnv[0] == '/') return PathText(fromEnv);
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return std::nullopt;
    return PathText(std::string(home) + "/.local/state");
  }

  // $XDG_DATA_HOME where it is a full path, else ~/.local/share.
  std::optional<Text> UserDataFolder() override {
    if (const char* fromEnv = std::getenv("XDG_DATA_HOME"); fromEnv && fromEnv[0] == '/') return PathText(fromEnv);
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return std::nullopt;
    return PathText(std::string(home) + "/.local/share");
  }

  // What the package manager and "make install" fill: /usr (with
  // /usr/local) and the old /bin and /sbin, which are often links into it.
  std::vector<Text> ProgramFolders() override { return {u"/usr/", u"/bin/", u"/sbin/"}; }

  // $TMPDIR where it names a folder by its full path, else /tmp.
  std::optional<Text> TemporaryFolder() override {
    const char* fromEnv = std::getenv("TMPDIR");
    if (fromEnv && fromEnv[0] == '/') return PathText(fromEnv);
    return Text(u"/tmp");
  }

  // By the C library's Unicode tables (the C.UTF-8 locale), one code unit
  // at a time; surrogates stay as they are.
  Text LowerCase(const Text& text) override {
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    Text out = text;
    for (char16_t& c : out) {
      if (c >= 0xD800 && c <= 0xDFFF) continue;
      const wint_t lower = unicode ? towlower_l(c, unicode) : std::towlower(c);
      if (lower <= 0xFFFF) c = static_cast<char16_t>(lower);
    }
    return out;
  }

  // The parameter text is handed on as one argument. The child is not
  // waited for; SIGCHLD is left to reap it where the program sets that up.
  bool StartProgram(const Text& program, const Text& parameters) override {
    std::string name = NativePath(program), argument = NativePath(parameters);
    char* argv[] = {name.data(), argument.data(), nullptr};
    pid_t child = 0;
    return posix_spawnp(&child, name.c_str(), nullptr, nullptr, argv, environ) == 0;
  }

  bool MayWriteIn(const Text& folder) override {
    const std::string native = NativePath(folder);
    struct stat info {};
    return stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(native.c_str(), W_OK | X_OK) == 0;
  }

  // The desktop's file manager is asked over D-Bus to show the file
  // selected (org.freedesktop.FileManager1.ShowItems); where nothing
  // answers, the file's folder is opened with xdg-open. Programs get
  // argument lists, never a shell. The asking is done by a grandchild that
  // the system reaps, so the program waits for nothing but one fork; the
  // child does only what is safe after a fork in a program with threads.
  bool ShowInFileManager(const Text& path) override {
    const std::string file = NativePath(path);
    const std::size_t slash = file.find_last_of('/');
    std::vector<std::string> ask = {"dbus-send",
                                    "--session",
                                    "--print-reply",
                                    "--reply-timeout=5000",
                                    "--dest=org.freedesktop.FileManager1",
                                    "/org/freedesktop/FileManager1",
                                    "org.freedesktop.FileManager1.ShowItems",
                                    "array:string:" + FileUri(file),
                                    "string:"};
    std::vector<std::string> open = {"xdg-open", slash == std::string::npos ? "." : file.substr(0, slash + 1)};
    std::vector<char*> askList = ArgumentList(ask);
    std::vector<char*> openList = ArgumentList(open);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
      if (fork() != 0) _exit(0);  // the grandchild goes on alone
      const int nothing = ::open("/dev/null", O_RDWR);
      if (nothing >= 0) {
        dup2(nothing, 0);
        dup2(nothing, 1);
        dup2(nothing, 2);
      }
      const pid_t asker = fork();
      if (asker == 0) {
        execvp(askList[0], askList.data());
        _exit(127);
      }
      int status = 0;
      if (asker > 0 && waitpid(asker, &status, 0) == asker && WIFEXITED(status) && WEXITSTATUS(status) == 0) _exit(0);
      execvp(openList[0], openList.data());
      _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  LocalDateTime LocalTime() override {
    const time_t now = time(nullptr);
    struct tm parts {};
    localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
            parts.tm_hour,        parts.tm_min,     parts.tm_sec};
  }

  std::int64_t MonotonicMilliseconds() override {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }

 private:
  static std::string ExpandHome(std::string value, const std::string& home) {
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    return value;
  }

  std::unique_ptr<Charset> legacy_;
};

}  // namespace

std::unique_ptr<System> MakePlatformSystem() { return std::make_unique<PosixSystem>(); }

}  // namespace orvel
