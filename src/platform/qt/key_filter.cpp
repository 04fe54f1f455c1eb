// The shortcut tables on Qt, and what else the toolkit hears before any
// widget does: one filter on the application sees every event.
// Implements: AddShortcut; each key press offered to the active window's
// table (a match raises the command, or moves the focus for Tab and
// Shift+Tab); the activation event; a window's exposure for its title.
// Quirks: Qt hands a key press to the window first, then to the focused
// widget, so it is taken at the window only; the window manager grants the
// activation of a window opened visible later, which belongs to the
// opening; Alt with a letter is a command key, never typing.
#include <QApplication>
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
  return FilterKey(target, event);
}

// Each key press, before any widget sees it, is offered to the shortcut
// table of the active window, if that is one of ours. Qt hands a key
// press first to the window, then to the focused widget: taking it at
// the window sees it once.
bool QtToolkit::FilterKey(QObject* target, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !target->isWindowType()) return false;
  QWidget* active = QApplication::activeWindow();
  WindowRecord* record = RecordOfWidget(active);
  if (!record || active->windowHandle() != target) return false;
  const KeyValue key = KeyValueOf(*static_cast<QKeyEvent*>(event));
  if (key == 0 || !OfferedToTable(key, FocusInWritableEditor())) return false;
  const ShortcutEntry* entry = record->shortcuts.Match(key);
  if (!entry) {
    // Alt with a letter is a command key, never typing (AltGr, which types
    // the letters of other languages, is another modifier).
    const auto* press = static_cast<QKeyEvent*>(event);
    return (key & kAltKey) && !(key & kCtrlKey) && !press->text().isEmpty();
  }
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
