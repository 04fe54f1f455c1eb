#include "platform/posix/termination_signals.h"

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace orvel {

namespace {

constexpr int kWatched[] = {SIGTERM, SIGHUP, SIGINT};

// The write end of the pipe that a signal is reported through.
int g_signalPipe = -1;

void ReportSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(g_signalPipe, &byte, 1);
}

}  // namespace

TerminationSignals::TerminationSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe_) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  g_signalPipe = pipe_[1];
  struct sigaction action {};
  action.sa_handler = &ReportSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kWatched) sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  if (!Watching()) return;
  for (int signal : kWatched) std::signal(signal, SIG_DFL);
  g_signalPipe = -1;
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void TerminationSignals::Acknowledge() {
  char byte = 0;
  [[maybe_unused]] const auto got = ::read(pipe_[0], &byte, 1);
}

}  // namespace orvel
