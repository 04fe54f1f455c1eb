#include "notes/errands.h"

#include <algorithm>

#include "notes/note_save.h"

namespace orvel {

namespace {

auto FindErrand(std::vector<Errand>& errands, const Text& path) {
  return std::find_if(errands.begin(), errands.end(), [&path](const Errand& errand) { return errand.path == path; });
}

}  // namespace

void StartErrand(ProgramState& state, Text path, std::function<void()> work,
                 std::function<void(ProgramState&)> finish) {
  std::shared_ptr<AsideWork> started = state.system.StartAside(std::move(work));
  if (started->Done()) {
    finish(state);
    return;
  }
  state.errands.push_back({std::move(path), std::move(started), std::move(finish)});
  if (state.errands.size() == 1) state.toolkit.StartTimer(kMainWindow, kErrandTimer, kErrandPeriod);
}

bool ErrandInFlight(const ProgramState& state, const Text& path) {
  return std::any_of(state.errands.begin(), state.errands.end(),
                     [&path](const Errand& errand) { return errand.path == path; });
}

void FinishDoneErrands(ProgramState& state) {
  // A finish may start the next errand: each done one is taken off first.
  for (std::size_t i = 0; i < state.errands.size();) {
    if (!state.errands[i].work->Done()) {
      ++i;
      continue;
    }
    Errand done = std::move(state.errands[i]);
    state.errands.erase(state.errands.begin() + static_cast<std::ptrdiff_t>(i));
    // The work of a note left meanwhile only frees its file.
    if (done.path == SaveTarget(state)) done.finish(state);
  }
  if (state.errands.empty()) state.toolkit.StopTimer(kMainWindow, kErrandTimer);
}

bool SettleErrands(ProgramState& state, const Text& path, std::int64_t deadline) {
  for (;;) {
    const auto found = FindErrand(state.errands, path);
    if (found == state.errands.end()) return true;
    const std::int64_t left = deadline - state.system.MonotonicMilliseconds();
    if (left <= 0 || !found->work->WaitDone(left)) {
      found->hung = true;
      return false;
    }
    FinishDoneErrands(state);
  }
}

}  // namespace orvel
