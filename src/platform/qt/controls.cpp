// The controls of the Qt toolkit: static texts (QLabel), input fields
// (QLineEdit), buttons (QPushButton) and the editor (NoteEditor, a
// QPlainTextEdit that speaks the toolkit's terms). Here: making controls,
// their fonts, sizes, focus, texts and names for screen readers, and the
// editor's operations (selection, insertion, search, layout queries, drops,
// the after-paint hook), each handed to NoteEditor.
// Quirks: a label shows '&' as it is (plain text); a button is never a
// default button, Enter is the window's; a field takes a selection as the
// Win32 edit control does (a start of -1 drops it, an end of -1 is the end).
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "platform/qt/qt_text.h"
#include "platform/qt/toolkit_qt_internal.h"

namespace orvel::qt {

// The field's name is its label's text; the label points at it as its
// buddy, which assistive technologies read as "labelled by".
void QtToolkit::SetLabel(int window, int control, int label) {
  const ControlRecord* named = FindControl(window, control);
  const ControlRecord* naming = FindControl(window, label);
  auto* labelWidget = naming ? qobject_cast<QLabel*>(naming->widget) : nullptr;
  if (!named || !labelWidget) return;
  labelWidget->setBuddy(named->widget);
  named->widget->setAccessibleName(labelWidget->text());
}

void QtToolkit::SetAccessibleName(int window, int control, const Text& name) {
  if (const ControlRecord* record = FindControl(window, control)) record->widget->setAccessibleName(ToQString(name));
}

void QtToolkit::CreateControl(const ControlSpec& wanted) {
  WindowRecord* window = FindWindowRecord(wanted.window);
  if (!window) return;
  EventModel::CreatingControl creating(events_);
  RemoveControl(*window, wanted.number);
  ProgramWindow* parent = window->widget.get();
  const int windowNumber = wanted.window;
  const int number = wanted.number;
  ControlRecord control;
  control.kind = wanted.kind;
  switch (wanted.kind) {
    case ControlKind::Editor: {
      auto* editor = new NoteEditor(parent);
      editor->SetWholeText(wanted.text);
      editor->onChange = [this, windowNumber, number] { Raise(kControlEvent, windowNumber, number, kEditChanged); };
      editor->onDrop = [this, windowNumber, number](std::vector<Text> paths) {
        dropped_ = std::move(paths);
        Raise(kDropEvent, windowNumber, number, 0);
      };
      editor->fontOf = [this, editor](int font) { return FontOf(font, editor->font()); };
      control.widget = editor;
      control.editor = editor;
      break;
    }
    case ControlKind::StaticText: {
      // Plain text, so '&' shows as it is; top-left, as a static control.
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setText(ToQString(wanted.text));
      control.widget = label;
      break;
    }
    case ControlKind::Input: {
      auto* field = new QLineEdit(parent);
      field->setText(ToQString(wanted.text));
      QObject::connect(field, &QLineEdit::textEdited, field,
                       [this, windowNumber, number] { Raise(kControlEvent, windowNumber, number, kEditChanged); });
      control.widget = field;
      break;
    }
    case ControlKind::Button: {
      auto* button = new QPushButton(ToQString(wanted.text), parent);
      // Not a default button: Enter is the window's to give a meaning.
      button->setAutoDefault(false);
      button->setDefault(false);
      QObject::connect(button, &QPushButton::clicked, button,
                       [this, windowNumber, number] { Raise(kControlEvent, windowNumber, number, kButtonClicked); });
      control.widget = button;
      break;
    }
  }
  // Named by its number, for whoever looks at the window from outside.
  control.widget->setObjectName(QString::number(number));
  control.widget->setGeometry(wanted.x, wanted.y, wanted.width, wanted.height);
  control.widget->show();
  if (wanted.kind != ControlKind::StaticText) {
    control.widget->setFocusPolicy(Qt::StrongFocus);
    window->tabOrder.push_back(number);
  } else {
    control.widget->setFocusPolicy(Qt::NoFocus);
  }
  window->controls[number] = control;
}

void QtToolkit::SetControlFont(int window, int control, int font) {
  const ControlRecord* record = FindControl(window, control);
  if (!record) return;
  if (font != kGuiFont && fonts_.count(font) == 0) return;
  const QFont chosen = FontOf(font, record->widget->font());
  if (record->editor) {
    record->editor->SetNoteFont(chosen);
    record->editor->SetFontNumber(font);
  } else {
    record->widget->setFont(chosen);
  }
}

void QtToolkit::ResizeControl(int window, int control, int width, int height) {
  if (const ControlRecord* record = FindControl(window, control)) record->widget->resize(width, height);
}

// In a window in the background the control is the one that gets the
// focus when the window is activated.
void QtToolkit::FocusControl(int window, int control) {
  if (const ControlRecord* record = FindControl(window, control)) record->widget->setFocus(Qt::OtherFocusReason);
}

Text QtToolkit::ControlText(int window, int control) {
  const ControlRecord* record = FindControl(window, control);
  if (!record) return {};
  if (record->editor) return record->editor->WholeText();
  if (auto* label = qobject_cast<QLabel*>(record->widget)) return FromQString(label->text());
  if (auto* field = qobject_cast<QLineEdit*>(record->widget)) return FromQString(field->text());
  if (auto* button = qobject_cast<QPushButton*>(record->widget)) return FromQString(button->text());
  return {};
}

int QtToolkit::ControlTextLength(int window, int control) {
  const ControlRecord* record = FindControl(window, control);
  if (!record) return 0;
  if (record->editor) return record->editor->WholeLength();
  return static_cast<int>(ControlText(window, control).size());
}

void QtToolkit::SetControlText(int window, int control, const Text& text) {
  const ControlRecord* record = FindControl(window, control);
  if (!record) return;
  if (record->editor) {
    record->editor->SetWholeText(text);
  } else if (auto* label = qobject_cast<QLabel*>(record->widget)) {
    label->setText(ToQString(text));
  } else if (auto* field = qobject_cast<QLineEdit*>(record->widget)) {
    field->setText(ToQString(text));
  } else if (auto* button = qobject_cast<QPushButton*>(record->widget)) {
    button->setText(ToQString(text));
  }
}

void QtToolkit::ReloadText(int window, int control, const Text& text) {
  const ControlRecord* record = FindControl(window, control);
  if (record && record->editor) record->editor->ReloadWholeText(text);
}

void QtToolkit::SetSelection(int window, int control, int start, int end) {
  const ControlRecord* record = FindControl(window, control);
  if (!record) return;
  if (record->editor) {
    record->editor->Select(start, end);
  } else if (auto* field = qobject_cast<QLineEdit*>(record->widget)) {
    // As a single-line field takes it: a start of -1 drops the selection,
    // an end of -1 is the end of the text.
    const int length = static_cast<int>(field->text().size());
    if (start < 0) {
      field->deselect();
      return;
    }
    const int from = std::min(start, length);
    const int to = end < 0 ? length : std::min(end, length);
    field->setSelection(from, to - from);
  }
}

void QtToolkit::MoveCaretToEnd(int window, int control) {
  const ControlRecord* record = FindControl(window, control);
  if (!record) return;
  if (record->editor) {
    const int length = record->editor->Length();
    record->editor->Select(length, length);
  } else if (auto* field = qobject_cast<QLineEdit*>(record->widget)) {
    field->end(false);
  }
}

void QtToolkit::SetEditorBackground(int window, int control, Colour colour) {
  if (NoteEditor* editor = Editor(window, control)) editor->SetColours(colour, editor->TextColour());
}

void QtToolkit::SetEditorTextColour(int window, int control, Colour colour) {
  if (NoteEditor* editor = Editor(window, control)) {
    editor->SetColours(FromQColor(editor->palette().color(QPalette::Active, QPalette::Base)), colour);
  }
}

void QtToolkit::ReplaceSelection(int window, int control, const Text& text) {
  const ControlRecord* record = FindControl(window, control);
  if (!record) return;
  if (record->editor) {
    record->editor->ReplaceSelection(text);
  } else if (auto* field = qobject_cast<QLineEdit*>(record->widget)) {
    field->insert(ToQString(text));
  }
}

EditorSelection QtToolkit::Selection(int window, int control) {
  NoteEditor* editor = Editor(window, control);
  return editor ? editor->SelectionNow() : EditorSelection{};
}

void QtToolkit::MergeText(int window, int control, int first, int last, const Text& text,
                          EditorSelection selection) {
  if (NoteEditor* editor = Editor(window, control)) editor->MergeRange(first, last, text, selection);
}

int QtToolkit::FindText(int window, int control, int start, const Text& text) {
  NoteEditor* editor = Editor(window, control);
  return editor ? editor->Find(start, text) : -1;
}

void QtToolkit::EnableFileDrops(int window, int control) {
  if (NoteEditor* editor = Editor(window, control)) editor->AcceptFileDrops();
}

Rect QtToolkit::FormattingRect(int window, int control) {
  NoteEditor* editor = Editor(window, control);
  return editor ? editor->TextArea() : Rect{};
}

int QtToolkit::CharFromPos(int window, int control, Point point) {
  NoteEditor* editor = Editor(window, control);
  return editor ? editor->CharAt(point) : 0;
}

Point QtToolkit::PosFromChar(int window, int control, int index) {
  NoteEditor* editor = Editor(window, control);
  return editor ? editor->CornerOf(index) : Point{};
}

Text QtToolkit::TextRange(int window, int control, int first, int last) {
  NoteEditor* editor = Editor(window, control);
  return editor ? editor->Range(first, last) : Text();
}

void QtToolkit::SetAfterPaint(int window, int control, AfterPaint hook) {
  if (NoteEditor* editor = Editor(window, control)) editor->SetAfterPaint(std::move(hook));
}

void QtToolkit::RemoveControl(WindowRecord& window, int number) {
  auto found = window.controls.find(number);
  if (found == window.controls.end()) return;
  delete found->second.widget;
  window.controls.erase(found);
  std::erase(window.tabOrder, number);
}

}  // namespace orvel::qt
