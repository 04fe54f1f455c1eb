// The shortcut tables on Qt, and what else the toolkit hears before any
// widget does: one filter on the application sees every event.
// Implements: AddShortcut; each key press offered to the active window's
// table (a match raises the command, or moves the focus for Tab and
// Shift+Tab); the activation event; a window's exposure for its title.
// Quirks: Qt hands a key press to the window first, then to the focused
// widget, so it is taken at the window only; the window manager grants the
// activation of a window opened visible later, which belongs to the
// opening; Alt with a letter is a command key, never typing. A pending dead
// key (or compose sequence) is composed by Qt's input method before any
// window sees the key: the command key that ends it comes as composed text
// (`ḱ` for ´ then Ctrl+K), never as a key press, and the modifiers held
// with it are known exactly only from the window system's own key event.
#include <xcb/xcb.h>

#include <QApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWindow>

#include "platform/qt/qt_keys.h"
#include "platform/qt/toolkit_qt_internal.h"

namespace orvel::qt {

void QtToolkit::AddShortcut(int window, KeyValue key, int command) {
  if (WindowRecord* record = FindWindowRecord(window)) record->shortcuts.Add(key, command);
}

bool QtToolkit::FilterEvent(QObject* target, QEvent* event) {
  if (event->type() == QEvent::WindowActivate && target->isWidgetType()) {
    if (WindowRecord* activated = RecordOfWidget(static_cast<QWidget*>(target))) {
      if (!activated->openingActivation) Raise(kActivateEvent, activated->number, 0, 0);
      activated->openingActivation = false;
    }
    return false;
  }
  if (event->type() == QEvent::Expose && target->isWindowType()) {
    // Qt knows whether the window is exposed before it delivers this.
    const auto* native = static_cast<const QWindow*>(target);
    for (auto& [number, record] : windows_) {
      if (record->widget->windowHandle() != native) continue;
      if (native->isExposed()) {
        record->title.WindowShown();
        record->title.WindowPainted();
      } else {
        record->title.WindowHidden();
      }
    }
    return false;
  }
  if (event->type() == QEvent::InputMethod) return FilterComposedKey(static_cast<QInputMethodEvent*>(event));
  return FilterKey(target, event);
}

// X11: the modifiers held with each key press, as the server sent them,
// before Qt's input method sees the key. Asked later, the server would
// tell those held now, which a quick hand has let go.
bool QtToolkit::FilterNativeEvent(const QByteArray& type, void* message) {
  if (type != "xcb_generic_event_t") return false;
  const auto* generic = static_cast<const xcb_generic_event_t*>(message);
  if ((generic->response_type & 0x7F) != XCB_KEY_PRESS) return false;
  const std::uint16_t state = static_cast<const xcb_key_press_event_t*>(message)->state;
  KeyValue held = 0;
  if (state & XCB_MOD_MASK_SHIFT) held |= kShiftKey;
  if (state & XCB_MOD_MASK_CONTROL) held |= kCtrlKey;
  if (state & XCB_MOD_MASK_1) held |= kAltKey;
  keyPressModifiers_ = held;
  return false;
}

// The modifiers held with the key press being handled.
KeyValue QtToolkit::KeyPressModifiers() const {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return keyPressModifiers_;
  // A Wayland seat tells the modifiers before the key, in order.
  return ModifiersOf(QGuiApplication::queryKeyboardModifiers());
}

// Text composed from a pending accent and a key pressed with Ctrl or Alt
// is a command key, never typing: the shortcut of its letter runs, and
// the accent is dropped with the text.
bool QtToolkit::FilterComposedKey(QInputMethodEvent* composed) {
  if (composed->commitString().isEmpty() || !composed->preeditString().isEmpty()) return false;
  const KeyValue held = KeyPressModifiers();
  if (!(held & (kCtrlKey | kAltKey))) return false;
  QGuiApplication::inputMethod()->reset();
  const KeyValue letter = LetterKeyOf(composed->commitString());
  if (letter != 0) OfferToActiveTable(letter | held);
  return true;
}

// Each key press, before any widget sees it, is offered to the shortcut
// table of the active window, if that is one of ours. Qt hands a key
// press first to the window, then to the focused widget: taking it at
// the window sees it once.
bool QtToolkit::FilterKey(QObject* target, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !target->isWindowType()) return false;
  QWidget* active = QApplication::activeWindow();
  if (!RecordOfWidget(active) || active->windowHandle() != target) return false;
  const auto* press = static_cast<QKeyEvent*>(event);
  const KeyValue key = KeyValueOf(*press);
  if (key == 0) return false;
  if (OfferToActiveTable(key)) return true;
  // Alt with a letter is a command key, never typing (AltGr, which types
  // the letters of other languages, is another modifier).
  return (key & kAltKey) && !(key & kCtrlKey) && !press->text().isEmpty();
}

// Runs the entry of the active window's table that answers the key; false
// when none does, or the key is not offered to the table.
bool QtToolkit::OfferToActiveTable(KeyValue key) {
  WindowRecord* record = RecordOfWidget(QApplication::activeWindow());
  if (!record || !OfferedToTable(key, FocusInWritableEditor())) return false;
  const ShortcutEntry* entry = record->shortcuts.Match(key);
  if (!entry) return false;
  if (entry->command == kFocusNextCommand || entry->command == kFocusPreviousCommand) {
    MoveFocus(*record, entry->command == kFocusPreviousCommand);
  } else {
    Raise(kCommandEvent, record->number, entry->command, 0);
  }
  return true;
}

bool QtToolkit::FocusInWritableEditor() {
  auto* editor = dynamic_cast<NoteEditor*>(QApplication::focusWidget());
  return editor && !editor->isReadOnly();
}

// To the next or previous control that takes the focus (NextFocusPlace).
void QtToolkit::MoveFocus(const WindowRecord& record, bool backward) {
  const std::vector<int>& order = record.tabOrder;
  const int count = static_cast<int>(order.size());
  int at = -1;
  QWidget* focus = QApplication::focusWidget();
  for (int i = 0; i < count; ++i) {
    if (record.controls.at(order[static_cast<std::size_t>(i)]).widget == focus) at = i;
  }
  const int next = NextFocusPlace(count, at, backward);
  if (next < 0) return;
  const int number = order[static_cast<std::size_t>(next)];
  record.controls.at(number).widget->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

}  // namespace orvel::qt
