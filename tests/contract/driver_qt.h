// The contract's driver of the Qt toolkit, in real windows on an X display:
// key events as a keyboard sends them, drags and drops, the clipboard, the
// window manager's part, and the file dialog answered from a timer.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "contract/backend.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/toolkit_qt.h"

namespace orvel::contract {

// One application for the whole run, as a program has. It stays to the
// end of the process: windows that Qt deletes late still find it there.
inline QApplication& Application() {
  static int argc = 1;
  static char name[] = "contract_toolkit_qt";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

using qt::FromQString;
using qt::ToQString;

// The key as a keyboard gives it to Qt: Shift+Tab is a key of its own.
inline std::pair<Qt::Key, Qt::KeyboardModifiers> QtKey(KeyValue key) {
  Qt::KeyboardModifiers modifiers;
  if (key & kShiftKey) modifiers |= Qt::ShiftModifier;
  if (key & kCtrlKey) modifiers |= Qt::ControlModifier;
  if (key & kAltKey) modifiers |= Qt::AltModifier;
  const KeyValue code = key & 0xFFFF;
  Qt::Key qtKey = Qt::Key_unknown;
  if (code >= 'A' && code <= 'Z') qtKey = static_cast<Qt::Key>(Qt::Key_A + (code - 'A'));
  if (code >= kKeyF1 && code < kKeyF1 + 24) qtKey = static_cast<Qt::Key>(Qt::Key_F1 + (code - kKeyF1));
  if (code == kKeyTab) qtKey = (key & kShiftKey) ? Qt::Key_Backtab : Qt::Key_Tab;
  if (code == kKeyReturn) qtKey = Qt::Key_Return;
  if (code == kKeyEscape) qtKey = Qt::Key_Escape;
  if (code == kKeyInsert) qtKey = Qt::Key_Insert;
  return {qtKey, modifiers};
}

// The text a keyboard sends with the key: a letter in its case, a control
// character with Ctrl, nothing for a function key.
inline QString KeyText(KeyValue key) {
  const KeyValue code = key & 0xFFFF;
  if (code >= 'A' && code <= 'Z') {
    if (key & kCtrlKey) return QString(QChar(static_cast<char16_t>(code - 'A' + 1)));
    return QString(QChar(static_cast<char16_t>((key & kShiftKey) ? code : code - 'A' + 'a')));
  }
  if (code == kKeyReturn) return QStringLiteral("\r");
  if (code == kKeyEscape) return QString(QChar(0x1B));
  if (code == kKeyTab) return QStringLiteral("\t");
  return {};
}

class QtBackend final : public Backend {
 public:
  QtBackend() {
    Application();
    toolkit_ = MakeQtToolkit({.endProcessAfterSignal = false});
    // Wakes the wait now and then, so that a missing event ends the loop
    // instead of blocking it.
    wake_.start(20);
    dialogAnswerer_.setInterval(50);
    QObject::connect(&dialogAnswerer_, &QTimer::timeout, [this] { AnswerDialog(); });
  }
  ~QtBackend() override { toolkit_->Release(); }
  Toolkit& toolkit() override { return *toolkit_; }

  // A deadline that fits a slow start: nothing here waits on a fixed time.
  bool RunUntil(const std::function<bool()>& done) override {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 30000) toolkit_->Events().Wait();
    return done();
  }

  bool CloseMessageBox() override {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return false;
    box->done(QMessageBox::Ok);
    return true;
  }

  void AnswerNextOpenDialog(std::optional<Text> path) override {
    dialogPath_ = std::move(path);
    dialogAnswered_ = false;
    dialogAnswerer_.start();
  }

  void RequestClose(int window) override { Widget(window)->close(); }

  bool DropFiles(int window, int control, const std::vector<Text>& paths) override {
    auto* editor = qobject_cast<QPlainTextEdit*>(Control(window, control));
    if (!editor) return false;
    QMimeData files;
    QList<QUrl> urls;
    for (const Text& path : paths) urls.push_back(QUrl::fromLocalFile(ToQString(path)));
    files.setUrls(urls);
    const QPoint at(10, 10);
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->viewport(), &drop);
    return true;
  }

  // The desktop ends the program with a termination signal; twice here,
  // for the handler must still run only once. The signal is reported
  // through a descriptor that is ready at once.
  void EndSession(const std::vector<int>&) override {
    std::raise(SIGTERM);
    std::raise(SIGTERM);
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
  }

  // Asked for again while the window manager has not done it: a request
  // that comes while it is still taking the window on may be lost.
  void Maximise(int window) override {
    QWidget* widget = Widget(window);
    const int width = widget->width();
    QElapsedTimer since;
    since.start();
    widget->showMaximized();
    RunUntil([&] {
      if (widget->isMaximized() && widget->width() > width) return true;
      if (since.elapsed() > 2000) {
        widget->showNormal();
        widget->showMaximized();
        since.restart();
      }
      return false;
    });
  }
  void Minimise(int window) override {
    QWidget* widget = Widget(window);
    widget->showMinimized();
    RunUntil([&] { return widget->isMinimized(); });
  }
  void Restore(int window) override {
    QWidget* widget = Widget(window);
    const WindowGeometry normal = toolkit_->NormalGeometry(window);
    widget->showNormal();
    RunUntil([&] { return toolkit_->Geometry(window) == normal; });
  }

  // While a box is open the program's visible windows take no input.
  bool IsEnabled(int window) override {
    QWidget* widget = Widget(window);
    QWidget* modal = QApplication::activeModalWidget();
    return widget->isEnabled() && !(modal && modal != widget && widget->isVisible());
  }
  bool IsTopmost(int window) override { return Widget(window)->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
  int FocusedControl(int window) override {
    QWidget* focus = Widget(window)->focusWidget();
    return focus ? focus->objectName().toInt() : 0;
  }
  // The window manager answers an activation a moment later.
  bool IsActive(int window) override {
    QWidget* widget = Widget(window);
    QElapsedTimer clock;
    clock.start();
    while (QApplication::activeWindow() != widget && clock.elapsed() < 10000) toolkit_->Events().Wait();
    return QApplication::activeWindow() == widget;
  }
  Colour TextColour(int window, int control) override {
    return qt::FromQColor(Control(window, control)->palette().color(QPalette::Active, QPalette::Text));
  }
  bool IsPlainText(int window, int control) override {
    return qobject_cast<QPlainTextEdit*>(Control(window, control)) != nullptr;
  }

  // The window counts as active once it has stayed so a while with the
  // window manager's messages handled; it is asked for again when lost.
  void Activate(int window) override {
    QWidget* widget = Widget(window);
    toolkit_->ActivateWindow(window);
    QElapsedTimer since;
    since.start();
    RunUntil([&] {
      if (QApplication::activeWindow() != widget) {
        toolkit_->ActivateWindow(window);
        since.restart();
        return false;
      }
      return since.elapsed() >= 150;
    });
  }

  // To the window that has the keyboard: a box while one is open.
  void PressKey(KeyValue key) override {
    QWidget* target = QApplication::activeModalWidget();
    if (!target) target = QApplication::activeWindow();
    if (!target || !target->windowHandle()) return;
    const auto [qtKey, modifiers] = QtKey(key);
    QTest::sendKeyEvent(QTest::Click, target->windowHandle(), qtKey, KeyText(key), modifiers);
    QCoreApplication::processEvents();
  }

  void Type(const Text& letters) override {
    for (const char16_t letter : letters) PressKey(static_cast<KeyValue>(letter - u'a' + u'A'));
  }

  // Posted, as the window system's events wait in Qt's queue, in the order
  // they came: the keys to the focused widget, then the close.
  void TypeThenRequestClose(const Text& letters, int window) override {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    for (const char16_t letter : letters) {
      const QString typed(QChar{letter});
      const auto key = static_cast<Qt::Key>(Qt::Key_A + (letter - u'a'));
      QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, typed));
      QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, typed));
    }
    QCoreApplication::postEvent(Widget(window), new QCloseEvent);
  }

  void SetClipboard(Clip what, const Text& text) override {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (what == Clip::Text) clipboard->setText(ToQString(text));
    if (what == Clip::Nothing) clipboard->clear();
    if (what == Clip::Picture) {
      QImage picture(4, 4, QImage::Format_RGB32);
      picture.fill(Qt::red);
      clipboard->setImage(picture);
    }
  }

  // What a window system does when something is uncovered: the control is
  // invalid, and painted at once, together with what was invalid before.
  void Paint(int window, int control) override {
    auto* editor = qobject_cast<QPlainTextEdit*>(Control(window, control));
    if (!editor) return;
    editor->viewport()->update();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  bool ShowsTitle(const Text& title) override {
    const QString wanted = ToQString(title);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->isVisible() && widget->windowTitle() == wanted) return true;
    }
    return false;
  }

  void Shown(int window) override {
    QWindow* native = Widget(window)->windowHandle();
    RunUntil([&] { return native && native->isExposed(); });
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  // The tests give every window a title of its own.
  QWidget* Widget(int window) {
    const QString title = ToQString(toolkit_->Title(window));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->windowTitle() == title && !title.isEmpty()) return widget;
    }
    ADD_FAILURE() << "no window " << window;
    return nullptr;
  }
  // Controls are named by their numbers.
  QWidget* Control(int window, int control) {
    return Widget(window)->findChild<QWidget*>(QString::number(control), Qt::FindDirectChildrenOnly);
  }

 private:
  // Runs inside the dialog's own loop. What stays open after the answer is
  // cancelled, so that a refused answer fails the test instead of hanging.
  void AnswerDialog() {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (dialogAnswered_ || !dialogPath_) {
      dialog->reject();
      dialogAnswerer_.stop();
      return;
    }
    dialogAnswered_ = true;
    // The dialog leaves alone a name field that has the keyboard focus, as
    // it would what a user is typing there; whether it has it yet depends on
    // when the window manager activates the dialog.
    if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
    dialog->selectFile(ToQString(*dialogPath_));
    static_cast<QDialog*>(dialog)->accept();  // the file dialog's own accept, which checks the path
  }

  std::unique_ptr<Toolkit> toolkit_;
  QTimer wake_;
  QTimer dialogAnswerer_;
  std::optional<Text> dialogPath_;
  bool dialogAnswered_ = false;
};

}  // namespace orvel::contract
