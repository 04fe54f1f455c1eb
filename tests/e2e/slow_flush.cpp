// Loaded with LD_PRELOAD into the native program, or into the Unix
// process that runs orvel.exe under Wine (whose flush of a file ends in an
// fsync there), by the slow_disk scenario and the benchmarks: flushes of
// files and folders under ORVEL_SLOW_FOLDER (several separated by colons)
// take ORVEL_SLOW_FLUSH_MS milliseconds each, as on a USB stick or a
// network share, and while the file ORVEL_HANG_FLAG is there they do not
// return at all, as on a share whose server went away. Every other flush
// is left alone. Each flush slowed adds a line to the file ORVEL_SLOW_LOG,
// where it is named.
// A flush that hangs when the process ends normally (its static
// destructors and the libraries' ends run) returns then, the worst moment
// for a disk to answer: the program must not be using anything by then.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

bool Slowed(int fd) {
  const char* folders = std::getenv("ORVEL_SLOW_FOLDER");
  if (!folders || !*folders) return false;
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t size = readlink(link.c_str(), path, sizeof path - 1);
  if (size <= 0) return false;
  path[size] = '\0';
  // One folder, or several separated by colons.
  for (const char* folder = folders; *folder;) {
    const char* end = std::strchr(folder, ':');
    const std::size_t length = end ? static_cast<std::size_t>(end - folder) : std::strlen(folder);
    if (length > 0 && std::strncmp(path, folder, length) == 0) return true;
    if (!end) break;
    folder = end + 1;
  }
  return false;
}

void Log() {
  const char* log = std::getenv("ORVEL_SLOW_LOG");
  if (!log || !*log) return;
  const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t written = write(fd, "flush\n", 6);
  close(fd);
}

// The last thread whose flush hung (0: none), and whether the process has
// begun its normal end.
std::atomic<pid_t> g_hanging{0};
std::atomic<bool> g_ending{false};

bool Alive(pid_t thread) {
  return thread != 0 && access(("/proc/self/task/" + std::to_string(thread)).c_str(), F_OK) == 0;
}

// Whether this is a Wine process (its executable is Wine's loader).
bool InWine() {
  char exe[4096];
  const ssize_t size = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (size <= 0) return false;
  exe[size] = '\0';
  const char* slash = std::strrchr(exe, '/');
  return std::strncmp(slash ? slash + 1 : exe, "wine", 4) == 0;
}

void Wait(int fd) {
  if (!Slowed(fd)) return;
  Log();
  if (const char* ms = std::getenv("ORVEL_SLOW_FLUSH_MS")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
  }
  const char* flag = std::getenv("ORVEL_HANG_FLAG");
  if (!flag) return;
  g_hanging = gettid();
  while (access(flag, F_OK) == 0 && !g_ending) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  g_hanging = 0;
}

// Runs among the libraries' ends, after the program's statics are gone
// (a process ended at once runs none). A hanging flush is let go, and the
// thread that waited on it gets a moment to go on with its work. Not
// under Wine: there the end of a process has ended its other threads
// before (one may still be on its way out), and the Wine server kills a
// process whose end lingers for a second.
__attribute__((destructor)) void AnswerAtTheEnd() {
  const pid_t thread = g_hanging;
  if (!Alive(thread) || InWine()) return;
  g_ending = true;
  for (int i = 0; i < 20 && g_hanging == thread; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

template <typename Call>
Call Next(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto next = Next<int (*)(int)>("fsync");
  Wait(fd);
  return next(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto next = Next<int (*)(int)>("fdatasync");
  Wait(fd);
  return next(fd);
}
