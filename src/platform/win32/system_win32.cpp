// System services on Windows: files read and replaced whole, folders,
// paths, the clocks, starting another program.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <string>

#include "platform/system.h"
#include "platform/win32/wide.h"

namespace orvel {

namespace {


class Win32File final : public File {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  ~Win32File() override { CloseHandle(handle_); }
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  bool Read(std::size_t most, std::string& bytes) override {
    char buffer[65536];
    while (most > 0) {
      DWORD got = 0;
      const DWORD want = most < sizeof buffer ? static_cast<DWORD>(most) : static_cast<DWORD>(sizeof buffer);
      if (!ReadFile(handle_, buffer, want, &got, nullptr)) return false;
      if (got == 0) return true;
      bytes.append(buffer, got);
      most -= got;
    }
    return true;
  }

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
      DWORD put = 0;
      if (!WriteFile(handle_, bytes.data(), chunk, &put, nullptr) || put == 0) return false;
      bytes.remove_prefix(put);
    }
    return true;
  }

  bool Rewind() override {
    LARGE_INTEGER zero{};
    return SetFilePointerEx(handle_, zero, nullptr, FILE_BEGIN) != 0;
  }

  bool TruncateHere() override { return SetEndOfFile(handle_) != 0; }

  bool FlushToDisk() override { return FlushFileBuffers(handle_) != 0; }

 private:
  HANDLE handle_;
};

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::int64_t FileTimeValue(const FILETIME& time) {
  return (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Whether an open handle is a file on a disk rather than a pipe, a console
// or a device (which Wine also shows for a Unix pipe or device node).
bool OnDisk(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

// A handle that only asks about the thing at the path (no reading, no
// writing, folders included), following links.
HANDLE QueryHandle(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The system's ANSI code page, converted by the system. A byte the code
// page has no character for, or a character it has no bytes for, fails the
// conversion: no default character, no best fit ('?', 'a' for 'ä').
class CodePageCharset final : public Charset {
 public:
  explicit CodePageCharset(UINT codePage) : codePage_(codePage) {}

  std::optional<Text> Decode(std::string_view bytes) const override {
    if (bytes.empty()) return Text();
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(codePage_, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length) != length) {
      return std::nullopt;
    }
    return FromWide(wide.data(), wide.size());
  }

  std::optional<std::string> Encode(TextView text) const override {
    if (text.empty()) return std::string();
    const std::wstring wide(text.begin(), text.end());
    const int size = static_cast<int>(wide.size());
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(codePage_, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(codePage_, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), length, nullptr,
                            &usedDefault) != length ||
        usedDefault) {
      return std::nullopt;
    }
    return bytes;
  }

 private:
  UINT codePage_;
};

// The ANSI code page's charset. Windows-1252 is the program's own table,
// which gives the five bytes the code page leaves undefined a character
// each, as the native program does; a system whose ANSI code page is
// UTF-8 (65001) reads other 8-bit files as Windows-1252 too.
std::unique_ptr<Charset> SystemLegacyCharset() {
  const UINT codePage = GetACP();
  if (codePage == 1252 || codePage == CP_UTF8 || !IsValidCodePage(codePage)) return nullptr;
  return std::make_unique<CodePageCharset>(codePage);
}

class Win32System final : public System {
 public:
  Win32System() : legacy_(SystemLegacyCharset()) {}

  const Charset& LegacyCharset() override { return legacy_ ? *legacy_ : Windows1252(); }

  std::unique_ptr<File> OpenFile(const Text& path, const FileMode& mode) override {
    if (path.empty()) return nullptr;
    DWORD access = 0;
    if (mode.access != FileAccess::Write) access |= GENERIC_READ;
    if (mode.access != FileAccess::Read) access |= GENERIC_WRITE;
    DWORD share = 0;
    if (mode.share & kShareRead) share |= FILE_SHARE_READ;
    if (mode.share & kShareWrite) share |= FILE_SHARE_WRITE;
    DWORD disposition = OPEN_EXISTING;
    switch (mode.disposition) {
      case FileDisposition::OpenExisting: disposition = OPEN_EXISTING; break;
      case FileDisposition::OpenAlways: disposition = OPEN_ALWAYS; break;
      case FileDisposition::CreateAlways: disposition = CREATE_ALWAYS; break;
      case FileDisposition::TruncateExisting: disposition = TRUNCATE_EXISTING; break;
      case FileDisposition::CreateNew: disposition = CREATE_NEW; break;
    }
    // A new file is only ever our own: never made through a link someone
    // put in its place (CREATE_NEW fails on anything of that name).
    const DWORD flags = FILE_ATTRIBUTE_NORMAL |
                        (mode.disposition == FileDisposition::CreateNew ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const std::wstring native = Wide(path);
    // Windows refuses write access to a file with the read-only attribute;
    // Wine running as root does not (it opens the file as root may), so the
    // attribute is checked here too.
    if (access & GENERIC_WRITE) {
      const DWORD attributes = GetFileAttributesW(native.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
          !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return nullptr;
      }
    }
    const HANDLE handle = CreateFileW(native.c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    auto file = std::make_unique<Win32File>(handle);
    if (!OnDisk(handle)) return nullptr;  // only files on a disk are notes
    return file;
  }

  FileStamp Inspect(const Text& path) override {
    std::wstring native = Wide(path);
    if (native.empty()) return {};
    while (native.size() > 1 && IsSeparator(native.back())) native.pop_back();
    // A drive root (C: or C:\) has no directory entry of its own.
    if (native.size() == 2 && native[1] == L':') {
      const std::wstring root = native + L"\\";
      const UINT type = GetDriveTypeW(root.c_str());
      return {type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR ? PathKind::Missing : PathKind::Folder, 0, 0, {}};
    }
    if (native.size() == 1 && IsSeparator(native[0])) return {PathKind::Folder, 0, 0, {}};
    // Wildcards name no file; the attribute query below never expands them.
    if (native.find_first_of(L"*?") != std::wstring::npos) return {};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(native.c_str(), GetFileExInfoStandard, &data)) {
      // Wine has no attributes for a Unix device or pipe, but opens it.
      const HANDLE handle = QueryHandle(native);
      if (handle == INVALID_HANDLE_VALUE) return {};
      const bool onDisk = OnDisk(handle);
      CloseHandle(handle);
      return onDisk ? FileStamp{} : FileStamp{PathKind::Special, 0, 0, {}};
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {PathKind::Folder, 0, 0, {}};
    // The attributes cannot tell a device or a pipe from a file; a handle
    // that reads nothing can, without waiting for the pipe's other end.
    const HANDLE handle = QueryHandle(native);
    FileIdentity identity;
    if (handle != INVALID_HANDLE_VALUE) {
      const bool onDisk = OnDisk(handle);
      BY_HANDLE_FILE_INFORMATION about{};
      if (onDisk && GetFileInformationByHandle(handle, &about)) {
        identity = {about.dwVolumeSerialNumber,
                    (static_cast<std::uint64_t>(about.nFileIndexHigh) << 32) | about.nFileIndexLow};
      }
      CloseHandle(handle);
      if (!onDisk) return {PathKind::Special, 0, 0, {}};
    }
    return {PathKind::File, (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
            FileTimeValue(data.ftLastWriteTime), identity};
  }

  // The final path of the file, as the system resolves it: symbolic links
  // and junctions alike, and under Wine the links of the Unix file system,
  // which carry no reparse-point attribute there. A path that names
  // nothing (a link whose target is not there included) stays as it is.
  Text ResolveLinks(const Text& path) override {
    const std::wstring native = Wide(path);
    const HANDLE handle = QueryHandle(native);
    if (handle == INVALID_HANDLE_VALUE) return path;
    std::wstring resolved(MAX_PATH, L'\0');
    DWORD got = GetFinalPathNameByHandleW(handle, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
    if (got >= resolved.size()) {
      resolved.resize(got + 1);
      got = GetFinalPathNameByHandleW(handle, resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
    }
    CloseHandle(handle);
    if (got == 0 || got >= resolved.size()) return path;
    resolved.resize(got);
    // "\\?\C:\..." and "\\?\UNC\server\..." back to the usual forms.
    if (resolved.rfind(L"\\\\?\\UNC\\", 0) == 0) {
      resolved = L"\\\\" + resolved.substr(8);
    } else if (resolved.rfind(L"\\\\?\\", 0) == 0) {
      resolved = resolved.substr(4);
    }
    return FromWide(resolved.data(), resolved.size());
  }

  bool ReplaceAtomically(const Text& source, const Text& target) override {
    const std::wstring from = Wide(source), to = Wide(target);
    const DWORD attributes = GetFileAttributesW(to.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      // Never over a write-protected file, a folder, or a link (callers
      // resolve links first).
      if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return false;
      if (Inspect(target).kind != PathKind::File) return false;  // a device or a pipe
      // The note keeps its attributes (hidden, archive, ...).
      SetFileAttributesW(from.c_str(), attributes);
    }
    // One rename that replaces the target: a single step on the file system.
    // ReplaceFileW is not used: it takes the old note out of the way before
    // the new one is put in place, and a crash in between (seen under Wine)
    // leaves no note at all. The rename fails while another program holds
    // the note without sharing deletion.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }

  // Without MOVEFILE_REPLACE_EXISTING the move fails where anything has
  // the name; written through, it is on the disk when the call returns,
  // and with it the file at its new name.
  bool MoveToNewName(const Text& source, const Text& target) override {
    return MoveFileExW(Wide(source).c_str(), Wide(target).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  }

  std::vector<Text> FolderEntries(const Text& folder) override {
    std::vector<Text> names;
    std::wstring pattern = Wide(folder);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(FromWide(name.data(), name.size()));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }

  // Rights on Windows come from the folder: a copy beside the note gets
  // what the note's folder gives, a copy elsewhere what its folder gives.
  void LimitAccessLike(const Text&, const Text&) override {}

  int LinkCount(const Text& path) override {
    const HANDLE handle = QueryHandle(Wide(path));
    if (handle == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION about{};
    const bool known = OnDisk(handle) && GetFileInformationByHandle(handle, &about);
    CloseHandle(handle);
    return known ? static_cast<int>(about.nNumberOfLinks) : 0;
  }

  bool RemoveFile(const Text& path) override { return DeleteFileW(Wide(path).c_str()) != 0; }

  bool CreateFolder(const Text& path) override {
    return !path.empty() && CreateDirectoryW(Wide(path).c_str(), nullptr) != 0;
  }

  Text ProgramPath() override {
    // Grows the buffer for paths longer than the classic 260 characters.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (got == 0) return {};
      if (got < buffer.size()) return FromWide(buffer.data(), got);
      buffer.resize(buffer.size() * 2);
    }
  }

  std::optional<Text> DocumentsFolder() override {
    PIDLIST_ABSOLUTE items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &items)) || items == nullptr) {
      return std::nullopt;
    }
    wchar_t buffer[MAX_PATH] = {};
    const BOOL ok = SHGetPathFromIDListW(items, buffer);
    CoTaskMemFree(items);
    if (!ok) return std::nullopt;
    return FromWide(buffer, wcslen(buffer));
  }

  std::optional<Text> PrivateDataFolder() override {
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer))) {
      return std::nullopt;
    }
    return FromWide(buffer, wcslen(buffer));
  }

  std::optional<Text> UserDataFolder() override {
    wchar_t buffer[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer))) return std::nullopt;
    return FromWide(buffer, wcslen(buffer));
  }

  // Program Files, and Program Files (x86) where the system has both.
  std::vector<Text> ProgramFolders() override {
    std::vector<Text> folders;
    for (const int which : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86}) {
      wchar_t buffer[MAX_PATH] = {};
      if (FAILED(SHGetFolderPathW(nullptr, which, nullptr, SHGFP_TYPE_CURRENT, buffer)) || buffer[0] == 0) continue;
      Text folder = FromWide(buffer, wcslen(buffer));
      if (folder.back() != u'\\') folder.push_back(u'\\');
      folders.push_back(std::move(folder));
    }
    return folders;
  }

  char16_t PathSeparator() const override { return u'\\'; }

  // Windows' own rule: the process's current folder, the current folder of
  // each drive for "D:notes", "." and ".." by the names alone.
  Text FullPath(const Text& path) override {
    if (path.empty()) return {};
    const std::wstring wide = Wide(path);
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD got = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
      if (got == 0) return path;
      if (got < buffer.size()) return FromWide(buffer.data(), got);
      buffer.resize(got + 1);
    }
  }

  std::optional<Text> TemporaryFolder() override {
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD got = GetTempPathW(MAX_PATH + 1, buffer);
    if (got == 0 || got > MAX_PATH + 1) return std::nullopt;
    return FromWide(buffer, got);
  }

  Text LowerCase(const Text& text) override {
    std::wstring buffer = Wide(text);
    if (!buffer.empty()) CharLowerBuffW(buffer.data(), static_cast<DWORD>(buffer.size()));
    return FromWide(buffer.data(), buffer.size());
  }

  // Tried rather than read off the folder's rights: a file of our own is
  // made and goes again when it is closed.
  bool MayWriteIn(const Text& folder) override {
    std::wstring probe = Wide(folder);
    if (!probe.empty() && probe.back() != L'\\' && probe.back() != L'/') probe += L'\\';
    probe += L".orvel-write-test-" + std::to_wstring(GetCurrentProcessId());
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  }

  // Explorer selects the file it is given after "/select,". Quoted: a
  // comma, like a space, would end the path there (a path cannot hold a
  // quote of its own).
  bool ShowInFileManager(const Text& path) override {
    return StartProgram(u"explorer", u"/select,\"" + path + u"\"");
  }

  // The program's name in quotes, a space, the parameters as they are.
  bool StartProgram(const Text& program, const Text& parameters) override {
    std::wstring commandLine = L"\"" + Wide(program) + L"\" " + Wide(parameters);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                       nullptr, &startup, &process)) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
      return true;
    }
    const std::wstring file = Wide(program), arguments = Wide(parameters);
    SHELLEXECUTEINFOW shell{};
    shell.cbSize = sizeof shell;
    shell.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS;
    shell.lpFile = file.c_str();
    shell.lpParameters = arguments.c_str();
    shell.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&shell)) return false;
    if (shell.hProcess) CloseHandle(shell.hProcess);
    return true;
  }

  LocalDateTime LocalTime() override {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  }

  std::int64_t MonotonicMilliseconds() override {
    LARGE_INTEGER frequency{}, counter{};
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart >= 1000 &&
        QueryPerformanceCounter(&counter)) {
      return counter.QuadPart / (frequency.QuadPart / 1000);
    }
    return static_cast<std::int64_t>(GetTickCount64());
  }

 private:
  std::unique_ptr<Charset> legacy_;
};

}  // namespace

std::unique_ptr<System> MakePlatformSystem() { return std::make_unique<Win32System>(); }

}  // namespace orvel
