#include "ui/find_window.h"

#include <algorithm>

namespace orvel {

namespace {

// The layout drawn at 96 dpi, in the order the controls are created.
constexpr int kFindWidth = 355, kFindHeight = 105;
const ControlSpec kFindControls[] = {
    {kFindWindow, kFindWhatLabel, ControlKind::StaticText, 10, 15, 50, 20, u"Find what:"},
    {kFindWindow, kMatchLabel, ControlKind::StaticText, 10, 55, 110, 20, u""},
    {kFindWindow, kFindField, ControlKind::Input, 70, 12, 200, 20, u""},
    {kFindWindow, kFindButton, ControlKind::Button, 280, 12, 65, 20, u"Find"},
    {kFindWindow, kCancelButton, ControlKind::Button, 280, 38, 65, 20, u"Cancel"},
};
// The longest count the label is made to show whole.
constexpr char16_t kLongestCount[] = u"65535 matches";
// Between a label's text and the field it names, and between the field and
// the buttons; a button's text from its edges. At 96 dpi.
constexpr int kLabelGap = 6, kButtonGap = 10, kButtonPadding = 8, kMargin = 10;

ControlSpec& Control(FindLayout& layout, int number) {
  for (ControlSpec& control : layout.controls) {
    if (control.number == number) return control;
  }
  return layout.controls.front();
}

}  // namespace

FindLayout LayOutFindWindow(int dpi, const std::function<TextSize(const Text&)>& measure) {
  const auto scaled = [dpi](int length) { return ScaleToDpi(length, dpi); };
  FindLayout layout;
  layout.innerWidth = scaled(kFindWidth);
  layout.innerHeight = scaled(kFindHeight);
  for (ControlSpec control : kFindControls) {
    control.x = scaled(control.x);
    control.y = scaled(control.y);
    control.width = scaled(control.width);
    control.height = scaled(control.height);
    layout.controls.push_back(control);
  }
  // Each text gets room to show whole, on one line; whatever stands to its
  // right moves only as far as that needs.
  ControlSpec& label = Control(layout, kFindWhatLabel);
  const TextSize labelText = measure(label.text);
  label.width = std::max(label.width, labelText.width);
  label.height = std::max(label.height, labelText.height);
  ControlSpec& count = Control(layout, kMatchLabel);
  const TextSize countText = measure(kLongestCount);
  count.width = std::max(count.width, countText.width);
  count.height = std::max(count.height, countText.height);
  ControlSpec& field = Control(layout, kFindField);
  field.x = std::max(field.x, label.x + label.width + scaled(kLabelGap));
  int buttonWidth = 0;
  for (int number : {kFindButton, kCancelButton}) {
    ControlSpec& button = Control(layout, number);
    const TextSize text = measure(button.text);
    buttonWidth = std::max({buttonWidth, button.width, text.width + 2 * scaled(kButtonPadding)});
  }
  for (int number : {kFindButton, kCancelButton}) {
    ControlSpec& button = Control(layout, number);
    button.x = std::max(button.x, field.x + field.width + scaled(kButtonGap));
    button.width = buttonWidth;
    layout.innerWidth = std::max(layout.innerWidth, button.x + button.width + scaled(kMargin));
  }
  layout.innerWidth = std::max(layout.innerWidth, count.x + count.width + scaled(kMargin));
  layout.innerHeight = std::max(layout.innerHeight, count.y + count.height + scaled(kMargin));
  return layout;
}

// Drawn at 96 dpi and scaled to the primary screen, where the window is
// centred, with room for its texts in the font they are shown in.
void BuildFindWindow(ProgramState& state) {
  Toolkit& toolkit = state.toolkit;
  const FindLayout layout = LayOutFindWindow(
      toolkit.ScreenDpi(), [&toolkit](const Text& text) { return toolkit.MeasureText(kGuiFont, text); });
  WindowSpec window;
  window.number = kFindWindow;
  window.x = 100;
  window.y = 100;
  window.innerWidth = layout.innerWidth;
  window.innerHeight = layout.innerHeight;
  window.title = u"Find";
  window.style = WindowStyle::Tool;
  window.visible = false;
  window.centred = true;
  window.buttonFace = true;
  toolkit.OpenWindow(window);
  for (const ControlSpec& control : layout.controls) {
    toolkit.CreateControl(control);
    toolkit.SetControlFont(kFindWindow, control.number, kGuiFont);
  }
  // A screen reader names the field by what its label says, not by the
  // count created between them.
  toolkit.SetLabel(kFindWindow, kFindField, kFindWhatLabel);
  toolkit.FocusControl(kFindWindow, kFindField);
  toolkit.SetTopmost(kFindWindow, true);
}

// The field takes the focus whichever control Tab left it on, its text
// selected: what the user types next is the search.
void ShowFind(ProgramState& state) {
  Toolkit& toolkit = state.toolkit;
  toolkit.ShowWindow(kFindWindow);
  toolkit.ActivateWindow(kFindWindow);
  toolkit.FocusControl(kFindWindow, kFindField);
  state.searchStart = 0;
  toolkit.SetSelection(kFindWindow, kFindField, 0, -1);
}

void HideFind(ProgramState& state) { state.toolkit.HideWindow(kFindWindow); }

void FindNext(ProgramState& state) {
  Toolkit& toolkit = state.toolkit;
  const Text search = TranslateEscapes(toolkit.ControlText(kFindWindow, kFindField));
  if (search.empty()) return;
  // Counted in the editor's own form, a line break as one CR, as the search
  // finds it: read back with CR LF, a search across a line break would
  // count nothing while the search selects it.
  Text note;
  const Text read = toolkit.ControlText(kMainWindow, kEditor);
  for (std::size_t i = 0; i < read.size(); ++i) {
    note.push_back(read[i]);
    if (read[i] == u'\r' && i + 1 < read.size() && read[i + 1] == u'\n') ++i;
  }
  const int count = CountMatches(state.system.LowerCase(note), state.system.LowerCase(search));
  toolkit.SetControlText(kFindWindow, kMatchLabel, MatchLabelText(count));
  const int at = toolkit.FindText(kMainWindow, kEditor, state.searchStart, search);
  if (at < 0) {
    toolkit.Beep(939, 129);
    state.searchStart = 0;
    return;
  }
  // One past the start, so overlapping matches are visited one by one.
  state.searchStart = at + 1;
  toolkit.SetSelection(kMainWindow, kEditor, at, at + static_cast<int>(search.size()));
}

namespace {
Text ReplaceAll(TextView text, TextView from, char16_t to) {
  Text out;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.substr(i, from.size()) == from) {
      out.push_back(to);
      i += from.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}
}  // namespace

Text TranslateEscapes(TextView typed) {
  // Two passes over the whole text, line breaks first, then tabs. A
  // backslash cannot be escaped: two backslashes and an n are a backslash
  // and a line break.
  return ReplaceAll(ReplaceAll(typed, u"\\n", u'\r'), u"\\t", u'\t');
}

int CountMatches(TextView text, TextView search) {
  if (search.empty()) return 0;
  int count = 0;
  std::size_t at = 0;
  while ((at = text.find(search, at)) != TextView::npos) {
    ++count;
    at += search.size();
  }
  return count;
}

Text MatchLabelText(int count) { return DecimalText(count) + (count == 1 ? u" match" : u" matches"); }

}  // namespace orvel
