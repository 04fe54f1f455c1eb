#include "ui/digit_highlighter.h"

#include <algorithm>

namespace orvel {

namespace {

// Only these twelve characters count: no other script's digits, no
// superscripts, no guillemets. The digit colour is read at draw time, so a
// theme switch shows in the next paint.
bool ColourOf(char16_t character, const ProgramState& state, Colour& colour) {
  if (character >= u'0' && character <= u'9') {
    colour = state.digitColour;
    return true;
  }
  if (character == u'<' || character == u'>') {
    colour = kBracketColour;
    return true;
  }
  return false;
}

}  // namespace

void InstallDigitHighlighter(ProgramState& state) {
  if (state.highlighterOn) return;
  state.toolkit.SetAfterPaint(kMainWindow, kEditor, [&state](PaintCanvas& canvas) { PaintDigits(state, canvas); });
  state.highlighterOn = true;
}

void RemoveDigitHighlighter(ProgramState& state) {
  if (!state.highlighterOn) return;
  state.toolkit.SetAfterPaint(kMainWindow, kEditor, nullptr);
  state.highlighterOn = false;
}

void FollowHighlightRule(ProgramState& state) {
  if (state.paintDigits) {
    InstallDigitHighlighter(state);
  } else {
    RemoveDigitHighlighter(state);
  }
}

namespace {

// Draws visible[begin, end), characters of one colour standing from `at`
// on, as one run. Each run costs two position queries and one draw,
// whatever its length: a screen full of digits is one run per line. Where
// the first and the last character do not stand on one line in that order
// (an editor that wraps), the run is split in two until they do, down to
// single characters.
void PaintRun(Toolkit& toolkit, PaintCanvas& canvas, const Rect& area, TextView visible, int first, std::size_t begin,
              std::size_t end, Point at) {
  if (end - begin > 1) {
    const Point last = toolkit.PosFromChar(kMainWindow, kEditor, first + static_cast<int>(end) - 1);
    if (last.y != at.y || last.x <= at.x) {
      const std::size_t middle = begin + (end - begin) / 2;
      PaintRun(toolkit, canvas, area, visible, first, begin, middle, at);
      PaintRun(toolkit, canvas, area, visible, first, middle, end,
               toolkit.PosFromChar(kMainWindow, kEditor, first + static_cast<int>(middle)));
      return;
    }
  }
  // Right and bottom stay the text area's, so nothing lands in the margins.
  canvas.DrawRun(visible.substr(begin, end - begin), {at.x, at.y, area.right, area.bottom});
}

}  // namespace

void PaintDigits(ProgramState& state, PaintCanvas& canvas) {
  Toolkit& toolkit = state.toolkit;
  const Rect area = toolkit.FormattingRect(kMainWindow, kEditor);
  // A right-to-left line starts at its right end: the first visible line
  // starts at whichever top corner is the earlier in the text, the last one
  // ends at the later bottom corner.
  auto earlierAt = [&](int y) {
    return std::min(toolkit.CharFromPos(kMainWindow, kEditor, {area.left, y}),
                    toolkit.CharFromPos(kMainWindow, kEditor, {area.right, y}));
  };
  int first = earlierAt(area.top);
  const int last = std::max(toolkit.CharFromPos(kMainWindow, kEditor, {area.left, area.bottom}),
                            toolkit.CharFromPos(kMainWindow, kEditor, {area.right, area.bottom}));
  if (last - first <= 0) return;  // nothing visible: no drawing context at all
  // Only what this paint drew again is drawn over: a typed character
  // repaints its line, not the screen. The lines above the repainted part
  // are skipped, the walk stops at the first run below it.
  const Rect repainted = canvas.Repainted();
  const Rect bounds{std::max(area.left, repainted.left), std::max(area.top, repainted.top),
                    std::min(area.right, repainted.right), std::min(area.bottom, repainted.bottom)};
  if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return;
  if (bounds.top > area.top) first = std::max(first, earlierAt(bounds.top));
  if (last - first <= 0) return;
  Text visible = toolkit.TextRange(kMainWindow, kEditor, first, last);
  visible.resize(std::min(visible.size(), visible.find(u'\0')));  // the text ends at a zero
  canvas.Open(bounds, kNoteFont);
  bool coloured = false;
  Colour current = 0;
  std::size_t k = 0;
  while (k < visible.size()) {
    Colour colour = 0;
    if (!ColourOf(visible[k], state, colour)) {
      ++k;
      continue;
    }
    const Point at = toolkit.PosFromChar(kMainWindow, kEditor, first + static_cast<int>(k));
    if (at.y >= bounds.bottom) break;  // below what was repainted, as is all that follows
    // The run: every following character of the same colour.
    std::size_t end = k + 1;
    Colour next = 0;
    while (end < visible.size() && ColourOf(visible[end], state, next) && next == colour) ++end;
    if (!coloured || colour != current) {
      canvas.SetTextColour(colour);
      coloured = true;
      current = colour;
    }
    if (!canvas.DrawInPlace(first + static_cast<int>(k), static_cast<int>(end - k))) {
      PaintRun(toolkit, canvas, area, visible, first, k, end, at);
    }
    k = end;
  }
}

}  // namespace orvel
