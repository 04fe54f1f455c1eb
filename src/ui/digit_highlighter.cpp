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

// How far back the walk looks for the start of the first visible line; a
// longer line is taken from where its corner is.
constexpr int kLineReach = 1024;

// The start of the line that holds `at`.
int LineStart(Toolkit& toolkit, int at) {
  const int from = std::max(0, at - kLineReach);
  const Text before = toolkit.TextRange(kMainWindow, kEditor, from, at);
  const std::size_t lineBreak = before.rfind(u'\r');
  if (lineBreak != Text::npos) return from + static_cast<int>(lineBreak) + 1;
  return from == 0 ? 0 : at;
}

// Letters of the scripts written right to left (Hebrew, Arabic, Syriac,
// Thaana, NKo, ... and their presentation forms) and the marks that turn a
// line right to left.
bool IsRightToLeft(char16_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC) ||
         c == 0x200F || c == 0x202B || c == 0x202E || c == 0x2067;
}

// Whether the line of the visible text that holds a place has right-to-left
// letters, remembered for the line last asked about.
class LineScripts {
 public:
  bool RightToLeft(TextView text, std::size_t at) {
    if (!known_ || at < from_ || at >= to_) {
      const std::size_t before = at == 0 ? TextView::npos : text.rfind(u'\r', at - 1);
      from_ = before == TextView::npos ? 0 : before + 1;
      to_ = std::min(text.size(), text.find(u'\r', at));
      rightToLeft_ = std::any_of(text.begin() + static_cast<std::ptrdiff_t>(from_),
                                 text.begin() + static_cast<std::ptrdiff_t>(to_), IsRightToLeft);
      known_ = true;
    }
    return rightToLeft_;
  }

 private:
  bool known_ = false, rightToLeft_ = false;
  std::size_t from_ = 0, to_ = 0;
};

}  // namespace

void PaintDigits(ProgramState& state, PaintCanvas& canvas) {
  Toolkit& toolkit = state.toolkit;
  const Rect area = toolkit.FormattingRect(kMainWindow, kEditor);
  // A right-to-left line starts at its right end, and an editor may hit a
  // line of mixed directions anywhere: the walk takes the first visible
  // line whole, from the start of the earlier top corner's line, and ends
  // at the later bottom corner (the one nearest the bottom-right corner in
  // a left-to-right line, which is not drawn).
  auto firstAt = [&](int y) {
    return LineStart(toolkit, std::min(toolkit.CharFromPos(kMainWindow, kEditor, {area.left, y}),
                                       toolkit.CharFromPos(kMainWindow, kEditor, {area.right, y})));
  };
  int first = firstAt(area.top);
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
  if (bounds.top > area.top) first = std::max(first, firstAt(bounds.top));
  if (last - first <= 0) return;
  Text visible = toolkit.TextRange(kMainWindow, kEditor, first, last);
  visible.resize(std::min(visible.size(), visible.find(u'\0')));  // the text ends at a zero
  canvas.Open(bounds, kNoteFont);
  bool coloured = false;
  Colour current = 0;
  LineScripts line;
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
    // Drawn from a corner (where the backend cannot draw in place), a
    // bracket in a line with right-to-left letters may be mirrored or moved
    // among its neighbours by the editor, which no run can follow: it keeps
    // the text colour rather than be drawn over another glyph.
    const bool inPlace = canvas.DrawInPlace(first + static_cast<int>(k), static_cast<int>(end - k));
    if (!inPlace && !(colour == kBracketColour && line.RightToLeft(visible, k))) {
      PaintRun(toolkit, canvas, area, visible, first, k, end, at);
    }
    k = end;
  }
}

}  // namespace orvel
