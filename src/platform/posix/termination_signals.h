// SIGTERM, SIGHUP and SIGINT turned into something an event loop can wait
// for: while the object lives, none of them ends the process; each makes
// Descriptor() readable instead (a signal handler may only write to a
// descriptor). The Qt toolkit watches it and ends the session. One at a
// time per process.
#pragma once

namespace orvel {

class TerminationSignals {
 public:
  // Installs the handlers; Watching() says whether that worked.
  TerminationSignals();
  // The default actions again.
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  bool Watching() const { return pipe_[0] >= 0; }
  // Readable once a signal came.
  int Descriptor() const { return pipe_[0]; }
  // Takes one report of a signal off the descriptor.
  void Acknowledge();

 private:
  int pipe_[2] = {-1, -1};
};

}  // namespace orvel
