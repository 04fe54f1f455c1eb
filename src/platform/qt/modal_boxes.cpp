// Message boxes and the open dialog on Qt, each modal to the whole program.
// Implements: ShowMessageBox (plain text, an icon, one button) and
// ShowOpenDialog (a file that need not exist, in a folder that must).
// Quirks: a box runs its own event loop, in which timers keep firing; a
// window of the program that stays on top is lowered meanwhile, or it
// would hide the box; a chosen name that is not UTF-8 gives its own path or
// nothing, never a namesake with U+FFFD in it.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "platform/qt/qt_paths.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/toolkit_qt_internal.h"

namespace orvel::qt {

// While a box or dialog is open: it belongs to the program's active
// window, and none of the program's windows stays on top of it.
class QtToolkit::ModalScope {
 public:
  explicit ModalScope(QtToolkit& toolkit) : toolkit_(toolkit) {
    QWidget* active = QApplication::activeWindow();
    if (toolkit.RecordOfWidget(active)) owner_ = active;
    for (auto& [number, record] : toolkit.windows_) {
      QWidget& widget = *record->widget;
      if (widget.isVisible() && (widget.windowFlags() & Qt::WindowStaysOnTopHint)) {
        SetStaysOnTop(widget, false);
        topmost_.push_back(number);
      }
    }
  }
  ~ModalScope() {
    for (int number : topmost_) {
      if (QWidget* widget = toolkit_.WindowWidget(number)) SetStaysOnTop(*widget, true);
    }
  }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
  QWidget* owner() const { return owner_; }

 private:
  QtToolkit& toolkit_;
  QWidget* owner_ = nullptr;
  std::vector<int> topmost_;
};

QString QtToolkit::NameFilter(const OpenDialogSpec& wanted) {
  QStringList patterns = ToQString(wanted.filterPatterns).split(QChar(u';'), Qt::SkipEmptyParts);
  for (QString& pattern : patterns) pattern = pattern.trimmed();
  return ToQString(wanted.filterLabel).trimmed() + QStringLiteral(" (") + patterns.join(QChar(u' ')) +
         QStringLiteral(")");
}

void QtToolkit::ShowMessageBox(const Text& caption, const Text& text, BoxIcon icon) {
  ModalScope modal(*this);
  QString body = ToQString(text);
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::Information, ToQString(caption),
                  body, QMessageBox::Ok, modal.owner());
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  // Its own event loop: timers keep firing inside, and the program's
  // windows take no input meanwhile.
  box.exec();
}

Text QtToolkit::ShowOpenDialog(const OpenDialogSpec& wanted) {
  ModalScope modal(*this);
  QFileDialog dialog(modal.owner(), ToQString(wanted.title));
  // The file need not exist; the folder must.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilter(NameFilter(wanted));
  dialog.setWindowModality(Qt::ApplicationModal);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return {};
  const QFileInfo file(chosen.front());
  if (!file.absoluteDir().exists()) return {};
  // A name that is not UTF-8 opens its own file or nothing, never a
  // namesake with U+FFFD in it.
  return PathOfQtName(file.absoluteFilePath()).value_or(Text());
}

}  // namespace orvel::qt
