// Qt's key presses as the toolkit's key values (qt_keys.h).
// Quirks: Qt names Shift+Tab a key of its own (Backtab); keypad and
// function keys have codes of Qt's own, not the Windows virtual keys; with
// Ctrl held Qt gives the Latin letter of another layout of the keymap, and
// a layout with no Latin letters at all (ru alone) gives its own letter.
#include "platform/qt/qt_keys.h"

#include <QKeyEvent>
#include <string>

namespace orvel::qt {

namespace {

KeyValue VirtualKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<KeyValue>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<KeyValue>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<KeyValue>(kKeyF1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyReturn;
    case Qt::Key_Escape: return kKeyEscape;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
  }
}

// The letter keys by where they sit, as the keyboard's scan codes (X11's
// and the Wayland seat's key codes: the evdev code plus 8) on the usual
// 105-key board, in the order of the QWERTY rows.
KeyValue LetterAtPlace(quint32 scanCode) {
  struct Row {
    quint32 first;
    const char* letters;
  };
  static constexpr Row kRows[] = {{24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}};
  for (const Row& row : kRows) {
    const quint32 count = static_cast<quint32>(std::char_traits<char>::length(row.letters));
    if (scanCode >= row.first && scanCode < row.first + count) {
      return static_cast<KeyValue>(row.letters[scanCode - row.first]);
    }
  }
  return 0;
}

}  // namespace

KeyValue ModifiersOf(Qt::KeyboardModifiers held) {
  KeyValue bits = 0;
  if (held & Qt::ShiftModifier) bits |= kShiftKey;
  if (held & Qt::ControlModifier) bits |= kCtrlKey;
  if (held & Qt::AltModifier) bits |= kAltKey;
  return bits;
}

KeyValue KeyValueOf(const QKeyEvent& event) {
  const Qt::KeyboardModifiers held = event.modifiers();
  KeyValue code = VirtualKey(event.key());
  // A command key on a layout without Latin letters: the letter by the
  // key's place, as the users of such layouts know their shortcuts.
  const bool commandKey = held & (Qt::ControlModifier | Qt::AltModifier);
  if (code == 0 && commandKey && event.key() < 0x110000 && QChar::isLetter(static_cast<char32_t>(event.key()))) {
    code = LetterAtPlace(event.nativeScanCode());
  }
  if (code == 0) return 0;
  KeyValue key = code | ModifiersOf(held);
  // Shift+Tab comes as a key of its own, Backtab, with Shift held or not.
  if (event.key() == Qt::Key_Backtab) key |= kShiftKey;
  return key;
}

KeyValue LetterKeyOf(const QString& composed) {
  const QString parts = composed.normalized(QString::NormalizationForm_D);
  if (parts.isEmpty()) return 0;
  const char16_t base = parts.at(0).toUpper().unicode();
  return base >= u'A' && base <= u'Z' ? static_cast<KeyValue>(base) : 0;
}

}  // namespace orvel::qt
