// Work on a thread of its own, for the system services of every platform
// (std::thread: POSIX threads natively, the POSIX thread model of
// MinGW-w64 linked into the one Windows program).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/system.h"

namespace orvel {

namespace {

// Threads started by StartOnThread that have not finished: the process's
// own count, as threads are the process's. Trivially destroyed, so a
// thread may still count down while the process ends.
std::atomic<int> g_threadsRunning{0};

class ThreadWork final : public AsideWork {
 public:
  bool Done() override {
    std::lock_guard lock(mutex_);
    return done_;
  }
  bool WaitDone(std::int64_t milliseconds) override {
    std::unique_lock lock(mutex_);
    return finished_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return done_; });
  }
  void Finish() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    finished_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable finished_;
  bool done_ = false;
};

}  // namespace

void PauseThread(std::int64_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::shared_ptr<AsideWork> StartOnThread(std::function<void()> work) {
  auto state = std::make_shared<ThreadWork>();
  // Detached: a thread stuck on a disk that hangs must not hold up the
  // close; it ends with the process (EndOfProgram). What it needs it owns.
  ++g_threadsRunning;
  std::thread([state, work = std::move(work)]() mutable {
    work();
    work = nullptr;  // what it held is let go before anyone hears of the end
    state->Finish();
    --g_threadsRunning;
  }).detach();
  return state;
}

int EndOfProgram(int status) {
  if (g_threadsRunning.load() == 0) return status;
  // A normal end would destroy the system services, then the statics,
  // while the thread may yet come back from its disk and use them. What
  // the program printed is written out; nothing else is left to do.
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace orvel
