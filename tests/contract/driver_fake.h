// The contract's driver of the in-memory toolkit: the test is the user, and
// the fake clock moves while a box is open.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "contract/backend.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_toolkit.h"

namespace orvel::contract {

class FakeBackend final : public Backend {
 public:
  FakeBackend() : toolkit_(system_) {
    // An open box: the clock runs until the test closes it.
    toolkit_.AnswerBoxes([this](const FakeToolkit::Box&) {
      boxOpen_ = true;
      for (int step = 0; boxOpen_ && step < kMaxSteps; ++step) toolkit_.Advance(10);
      boxOpen_ = false;
    });
    toolkit_.AnswerDialogs([this](const OpenDialogSpec&) { return dialogAnswer_.value_or(Text()); });
  }
  Toolkit& toolkit() override { return toolkit_; }
  bool RunUntil(const std::function<bool()>& done) override {
    for (int step = 0; !done() && step < kMaxSteps; ++step) toolkit_.Advance(10);
    return done();
  }
  bool CloseMessageBox() override {
    const bool wasOpen = boxOpen_;
    boxOpen_ = false;
    return wasOpen;
  }
  void AnswerNextOpenDialog(std::optional<Text> path) override { dialogAnswer_ = std::move(path); }
  void RequestClose(int window) override { toolkit_.RequestClose(window); }
  bool DropFiles(int window, int control, const std::vector<Text>& paths) override {
    const FakeToolkit::Control* c = toolkit_.FindControl(window, control);
    if (!c || !c->acceptsDrops) return false;
    toolkit_.DropFiles(paths, window, control);
    return true;
  }
  void EndSession(const std::vector<int>&) override { toolkit_.EndSession(); }
  void Maximise(int window) override { toolkit_.Maximise(window); }
  void Minimise(int window) override { toolkit_.Minimise(window); }
  void Restore(int window) override { toolkit_.Restore(window); }
  bool IsEnabled(int window) override { return Record(window).enabled; }
  bool IsTopmost(int window) override { return Record(window).topmost; }
  int FocusedControl(int window) override { return Record(window).focusedControl; }
  bool IsActive(int window) override { return toolkit_.ActiveWindow() == window; }
  Colour TextColour(int window, int control) override { return toolkit_.FindControl(window, control)->textColour; }
  bool IsPlainText(int window, int control) override { return toolkit_.FindControl(window, control)->plainText; }
  void Activate(int window) override { toolkit_.ActivateWindow(window); }
  void PressKey(KeyValue key) override { toolkit_.PressKey(key); }
  void Type(const Text& letters) override {
    const int window = toolkit_.ActiveWindow();
    toolkit_.Type(letters, window, FocusedControl(window));
  }
  void TypeThenRequestClose(const Text& letters, int window) override {
    Type(letters);
    toolkit_.RequestClose(window);
  }
  // The fake's clipboard knows text only.
  void SetClipboard(Clip what, const Text& text) override {
    toolkit_.SetClipboard(what == Clip::Text ? std::optional<Text>(text) : std::nullopt);
  }
  void Paint(int window, int control) override { toolkit_.Paint(window, control); }
  bool ShowsTitle(const Text& title) override {
    for (int window : {0, 1, kToolWindow}) {
      if (toolkit_.IsWindowVisible(window) && toolkit_.ShownTitle(window) == title) return true;
    }
    return false;
  }

 private:
  const FakeToolkit::Window& Record(int window) { return *toolkit_.FindWindowRecord(window); }

  FakeSystem system_;
  FakeToolkit toolkit_;
  bool boxOpen_ = false;
  std::optional<Text> dialogAnswer_;
};

}  // namespace orvel::contract
