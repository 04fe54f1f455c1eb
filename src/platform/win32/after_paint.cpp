// The after-paint hook: a procedure put in front of the control's, which
// lets each paint go on and then hands the hook a canvas over the control.
// Implements: SetAfterPaint (one hook at a time, in the control's chain
// once) and the canvas (a clipped device context, the region the control
// painted again, runs of text drawn where the editor lays them out, and
// characters of lines with right-to-left letters drawn one by one where
// the control put their glyphs).
// Quirks: what the control drew again is known only from its update
// region, taken before the paint validates it. In a line with right-to-left
// letters the control lays each character out at the level the
// bidirectional algorithm of Uniscribe gives it: a character of an odd
// level stands right to left, the position the control gives for it is the
// last column of its glyph (its right edge, less one), and a mirrored
// character ('<', '>') shows as its mirror image.
#include "platform/win32/toolkit_win32_internal.h"

#include <usp10.h>

#include <utility>
#include <vector>

#include "platform/win32/rich_edit.h"

namespace orvel::win32 {

// The after-paint hook's drawing context: acquired by Open only, released
// when the canvas goes at the end of the paint, whichever way the hook
// left.
class Win32Toolkit::OverdrawCanvas final : public PaintCanvas {
 public:
  // `repainted`: the region the control's paint drew again, or null for
  // the whole control; the canvas does not own it.
  OverdrawCanvas(Win32Toolkit& toolkit, HWND control, HRGN repainted)
      : toolkit_(toolkit), control_(control), repainted_(repainted) {}
  ~OverdrawCanvas() override { Close(); }
  OverdrawCanvas(const OverdrawCanvas&) = delete;
  OverdrawCanvas& operator=(const OverdrawCanvas&) = delete;

  void Open(const Rect& clip, int font) override {
    Close();  // opened again: a fresh context
    dc_ = GetDC(control_);
    if (!dc_) return;
    region_ = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
    // Nothing lands outside what the control drew again: glyphs drawn over
    // glyphs already drawn over would blend their edges twice.
    if (repainted_) CombineRgn(region_, region_, repainted_, RGN_AND);
    // The context takes a copy of the region; ours is deleted at the end.
    SelectClipRgn(dc_, region_);
    SetBkMode(dc_, TRANSPARENT);
    // A font number that names no font leaves the context's own. The font
    // is the one for the resolution of the window's screen, as the
    // control's own.
    const WindowRecord* window = toolkit_.OurWindow(GetParent(control_));
    const int dpi = window ? window->dpi : toolkit_.systemDpi_;
    if (HFONT handle = toolkit_.FontHandle(font, dpi)) oldFont_ = SelectObject(dc_, handle);
  }

  Rect Repainted() override {
    RECT box{};
    if (!repainted_ || GetRgnBox(repainted_, &box) == ERROR) GetClientRect(control_, &box);
    return {box.left, box.top, box.right, box.bottom};
  }

  // Before Open there is nothing to draw on; these do nothing then.
  void SetTextColour(Colour colour) override {
    if (dc_) SetTextColor(dc_, colour);
  }

  // Format 0: left and top aligned, clipped to the area, one line. A lone
  // '&' would be taken as the prefix of a mnemonic and draw nothing. The
  // glyphs advance by the font's widths, as the control lays them out.
  void DrawRun(TextView characters, const Rect& area) override {
    if (!dc_ || characters.empty()) return;
    RECT rect{area.left, area.top, area.right, area.bottom};
    DrawTextW(dc_, reinterpret_cast<const wchar_t*>(characters.data()), static_cast<int>(characters.size()), &rect, 0);
  }

  // Only lines with right-to-left letters: there a run drawn from its first
  // character's corner would land on other glyphs where the directions
  // meet, and a bracket of a right-to-left part shows mirrored. Each
  // character is drawn alone, as the glyph the control drew, from the edge
  // the control gives for it. Other lines take DrawRun, a run at a time.
  bool DrawInPlace(int first, int count) override {
    if (!dc_) return true;
    const LineLevels& line = LevelsOfLine(first);
    if (!line.rightToLeft) return false;
    for (int i = first; i < first + count; ++i) {
      const auto at = static_cast<std::size_t>(i - line.start);
      if (at >= line.text.size()) break;
      const bool reversed = (line.levels[at] & 1) != 0;
      const wchar_t glyph = reversed ? Mirrored(line.text[at]) : line.text[at];
      SIZE size{};
      if (!GetTextExtentPoint32W(dc_, &glyph, 1, &size)) continue;
      const POINTL edge = rich::PosFromChar(control_, i);
      const int left = reversed ? edge.x + 1 - size.cx : edge.x;
      // Room for an overhang; the clip keeps it in the text area.
      RECT rect{left, edge.y, left + 2 * size.cx, edge.y + 2 * size.cy};
      DrawTextW(dc_, &glyph, 1, &rect, DT_NOPREFIX);
    }
    return true;
  }

 private:
  // A line of the control: its text (no line break), whether it holds
  // right-to-left letters, and then the level of each of its characters.
  struct LineLevels {
    int start = -1, end = -1;
    std::wstring text;
    bool rightToLeft = false;
    std::vector<BYTE> levels;
  };

  // The mirror image Uniscribe shows for a character of an odd level, of
  // the characters the highlighter draws.
  static wchar_t Mirrored(wchar_t c) {
    if (c == L'<') return L'>';
    if (c == L'>') return L'<';
    return c;
  }

  // The levels of the line that holds a position, as the control's own
  // layout takes them: Uniscribe's items of the line, in a paragraph that
  // runs left to right. The last line asked about is kept: a line's runs
  // come one after another.
  const LineLevels& LevelsOfLine(int index) {
    if (index >= line_.start && index < line_.end) return line_;
    const auto [start, end] = rich::LineAround(control_, index);
    line_ = LineLevels{start, end, rich::TextRange(control_, start, end), false, {}};
    const int length = static_cast<int>(line_.text.size());
    // Text with nothing written right to left (the usual note) is never
    // taken apart.
    if (length == 0 || ScriptIsComplex(line_.text.data(), length, SIC_COMPLEX) != S_OK) return line_;
    SCRIPT_CONTROL control{};
    SCRIPT_STATE state{};  // level 0: the control's paragraphs run left to right
    std::vector<SCRIPT_ITEM> items(16);
    int found = 0;
    HRESULT result;
    while ((result = ScriptItemize(line_.text.data(), length, static_cast<int>(items.size()) - 1, &control, &state,
                                   items.data(), &found)) == E_OUTOFMEMORY) {
      items.resize(items.size() * 2);
    }
    if (result != S_OK) return line_;
    line_.levels.assign(line_.text.size(), 0);
    for (int k = 0; k < found; ++k) {
      const BYTE level = static_cast<BYTE>(items[static_cast<std::size_t>(k)].a.s.uBidiLevel);
      for (int c = items[static_cast<std::size_t>(k)].iCharPos; c < items[static_cast<std::size_t>(k) + 1].iCharPos; ++c) {
        line_.levels[static_cast<std::size_t>(c)] = level;
        line_.rightToLeft = line_.rightToLeft || (level & 1) != 0;
      }
    }
    return line_;
  }

  void Close() {
    if (!dc_) return;
    if (oldFont_) SelectObject(dc_, oldFont_);
    if (region_) DeleteObject(region_);
    ReleaseDC(control_, dc_);
    dc_ = nullptr;
    region_ = nullptr;
    oldFont_ = nullptr;
  }

  Win32Toolkit& toolkit_;
  HWND control_;
  HRGN repainted_;
  HDC dc_ = nullptr;
  HRGN region_ = nullptr;
  HGDIOBJ oldFont_ = nullptr;
  LineLevels line_;
};

void Win32Toolkit::RunAfterPaint(HWND control, const AfterPaint& hook, HRGN repainted) {
  OverdrawCanvas canvas(*this, control, repainted);
  hook(canvas);
}

WNDPROC Win32Toolkit::CurrentProc(HWND hwnd) {
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
}

void Win32Toolkit::SetAfterPaint(int window, int control, AfterPaint hook) {
  ControlRecord* record = FindControl(window, control);
  if (!record) return;
  HWND hwnd = record->hwnd;
  if (hook) {
    record->afterPaint = std::move(hook);
    // With the procedure already in the chain only the hook changes: put
    // in place again, it would become its own replaced procedure and call
    // itself for ever.
    if (!record->paintProc) {
      AttachRecord(hwnd, record);
      // The pointer-sized call: SetWindowLongW would cut the procedure's
      // address in half on a 64-bit build.
      record->paintProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Toolkit::AfterPaintProc)));
    }
  } else {
    record->afterPaint = nullptr;
    // The replaced procedure goes back only while ours is the one in place.
    // When another was put in front of ours since, it calls ours, so ours
    // stays and passes every message on, hook or none.
    if (record->paintProc && CurrentProc(hwnd) == &Win32Toolkit::AfterPaintProc) {
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record->paintProc));
      record->paintProc = nullptr;
      if (!record->nativeProc) DetachRecord(hwnd);
    }
  }
  // The next paint shows the hook's drawing, or the text without it.
  InvalidateRect(hwnd, nullptr, TRUE);
}

// In front of the control's procedure while an after-paint hook may be
// set. Every message goes on unchanged, once, and its result is returned;
// a paint goes on first, so the hook draws over what the control painted.
LRESULT CALLBACK Win32Toolkit::AfterPaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = AttachedRecord(hwnd);
  if (!control || !control->paintProc) return DefWindowProcW(hwnd, message, wParam, lParam);
  const WNDPROC replaced = control->paintProc;
  if (message == WM_NCDESTROY) {
    if (CurrentProc(hwnd) == &Win32Toolkit::AfterPaintProc) {
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(replaced));
    }
    control->paintProc = nullptr;
    control->afterPaint = nullptr;
    const LRESULT result = CallWindowProcW(replaced, hwnd, message, wParam, lParam);
    DetachRecord(hwnd);
    return result;
  }
  // What the control's paint is about to draw again: the region it will
  // validate; the whole control when nothing is invalid (a paint sent
  // without one).
  HRGN repainted = nullptr;
  if (message == WM_PAINT && control->afterPaint) {
    repainted = CreateRectRgn(0, 0, 0, 0);
    if (repainted && GetUpdateRgn(hwnd, repainted, FALSE) <= NULLREGION) {
      DeleteObject(repainted);
      repainted = nullptr;
    }
  }
  const LRESULT result = CallWindowProcW(replaced, hwnd, message, wParam, lParam);
  if (message == WM_PAINT && control->afterPaint) {
    // A copy: the hook may replace or remove itself while it runs.
    const AfterPaint hook = control->afterPaint;
    control->window->toolkit->RunAfterPaint(hwnd, hook, repainted);
  }
  if (repainted) DeleteObject(repainted);
  return result;
}

}  // namespace orvel::win32
