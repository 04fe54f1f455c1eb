// The floor that Orvel's toolkit sets: a Qt 6 window holding a
// QPlainTextEdit and nothing else, the note's text loaded and its file name
// in the title, the editor's font and window size as Orvel's. Usage:
// bare_editor NOTE [x y width height]
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScreen>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() < 2) return 2;
  QFile file(arguments[1]);
  if (!file.open(QIODevice::ReadOnly)) return 1;
  QPlainTextEdit editor;
  editor.setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
  font.setPixelSize(qRound(14 * dpi / 72.0));
  editor.setFont(font);
  editor.setPlainText(QString::fromUtf8(file.readAll()));
  editor.setWindowTitle(QFileInfo(file).fileName());
  if (arguments.size() >= 6) {
    editor.move(arguments[2].toInt(), arguments[3].toInt());
    editor.resize(arguments[4].toInt(), arguments[5].toInt());
  }
  editor.show();
  return QApplication::exec();
}
