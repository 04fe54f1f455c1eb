// What only the Qt toolkit can be asked, in real windows on an X display:
// its widgets as they show. Built into contract_toolkit_qt with the
// contract's cases.
#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "contract/driver_qt.h"
#include "platform/qt/qt_paths.h"
#include "platform/toolkit.h"

namespace orvel {
namespace {

using namespace contract;

// What only the Qt toolkit can be asked: its widgets, as they show.
class QtToolkit : public ::testing::Test {
 protected:
  Toolkit& toolkit() { return backend_.toolkit(); }

  QPlainTextEdit* OpenEditor(int window, const Text& text) {
    WindowSpec wanted;
    wanted.number = window;
    wanted.x = 100 + 40 * window;
    wanted.y = 100;
    wanted.innerWidth = 480;
    wanted.innerHeight = 320;
    wanted.title = u"Orvel Qt window " + DecimalText(window);
    toolkit().OpenWindow(wanted);
    backend_.Shown(window);
    toolkit().CreateControl({window, kEditor, ControlKind::Editor, 0, 0, 480, 320, text});
    return qobject_cast<QPlainTextEdit*>(backend_.Control(window, kEditor));
  }

  // How many pixels of the widget, as it paints now, have this colour.
  static int PixelsOf(QWidget* widget, const QColor& colour) {
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y).rgb() == colour.rgb();
    }
    return count;
  }

  QtBackend backend_;
};

TEST_F(QtToolkit, TheNoteFontIsTheFixedWidthFontAt14PointsOfTheScreen) {
  const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
  if (dpi != 96) GTEST_SKIP() << "the height is known at 96 dpi, the screen has " << dpi;
  QPlainTextEdit* editor = OpenEditor(0, u"0123 iiii WWWW");
  toolkit().LoadFont(1, u"FixedSys", 14);  // no such face here
  toolkit().SetControlFont(0, kEditor, 1);
  EXPECT_EQ(editor->font().pixelSize(), 19);
  EXPECT_TRUE(QFontInfo(editor->font()).fixedPitch());
  // Every character as wide as the next.
  const int narrow = toolkit().PosFromChar(0, kEditor, 6).x - toolkit().PosFromChar(0, kEditor, 5).x;
  const int wide = toolkit().PosFromChar(0, kEditor, 11).x - toolkit().PosFromChar(0, kEditor, 10).x;
  EXPECT_EQ(narrow, wide);
}

// A static text as wide and high as its text measures in the dialog font
// needs no more room to show it whole; the field is named by its label.
TEST_F(QtToolkit, AMeasuredLabelShowsItsTextWholeAndNamesItsField) {
  WindowSpec wanted;
  wanted.number = 33;
  wanted.innerWidth = 355;
  wanted.innerHeight = 105;
  wanted.title = u"Orvel Qt labels";
  wanted.style = WindowStyle::Tool;
  toolkit().OpenWindow(wanted);
  int number = 110;
  for (const Text& text : {Text(u"Find what:"), Text(u"65535 matches"), Text(u"W&W iii")}) {
    const TextSize size = toolkit().MeasureText(kGuiFont, text);
    toolkit().CreateControl({33, ++number, ControlKind::StaticText, 10, 10, size.width, size.height, text});
    toolkit().SetControlFont(33, number, kGuiFont);
    for (QWidget* widget : QApplication::allWidgets()) {
      auto* shown = qobject_cast<QLabel*>(widget);
      if (!shown || shown->objectName() != QString::number(number)) continue;
      EXPECT_LE(shown->sizeHint().width(), size.width) << shown->text().toStdString();
      EXPECT_LE(shown->sizeHint().height(), size.height) << shown->text().toStdString();
    }
  }
  toolkit().CreateControl({33, 101, ControlKind::Input, 70, 12, 200, 20, {}});
  toolkit().SetLabel(33, 101, 111);
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() == QStringLiteral("101")) {
      EXPECT_EQ(widget->accessibleName(), QStringLiteral("Find what:"));
    }
    if (widget->objectName() == QStringLiteral("111")) {
      EXPECT_EQ(qobject_cast<QLabel*>(widget)->buddy()->objectName(), QStringLiteral("101"));
    }
  }
  toolkit().SetAccessibleName(33, 101, u"renamed");
  for (QWidget* widget : QApplication::allWidgets()) {
    if (widget->objectName() == QStringLiteral("101")) {
      EXPECT_EQ(widget->accessibleName(), QStringLiteral("renamed"));
    }
  }
}

TEST_F(QtToolkit, ACentredWindowSitsInTheMiddleOfThePrimaryScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  WindowSpec wanted;
  wanted.number = 33;
  wanted.innerWidth = 355;
  wanted.innerHeight = 105;
  wanted.title = u"Orvel Qt centred";
  wanted.style = WindowStyle::Tool;
  wanted.centred = true;
  toolkit().OpenWindow(wanted);
  backend_.Shown(33);
  const WindowGeometry geometry = toolkit().Geometry(33);
  EXPECT_EQ(geometry.innerWidth, 355);
  EXPECT_EQ(geometry.innerHeight, 105);
  EXPECT_NEAR(geometry.x + geometry.innerWidth / 2, screen.center().x(), 1);
  EXPECT_NEAR(geometry.y + geometry.innerHeight / 2, screen.center().y(), 1);
}

// Keys as a keyboard sends them to the X server, in the layout given:
// through Qt's whole input path, its input method (which composes a dead
// key with the key after it) included. The display's layout comes back
// at the end.
class XKeyboard {
 public:
  XKeyboard() {
    QProcess query;
    query.start(QStringLiteral("setxkbmap"), {QStringLiteral("-query")});
    query.waitForFinished();
    for (const QString& line : QString::fromUtf8(query.readAllStandardOutput()).split(QLatin1Char('\n'))) {
      const QStringList words = line.simplified().split(QLatin1Char(' '));
      if (words.size() == 2 && words[0] == QLatin1String("layout:")) saved_ << QStringLiteral("-layout") << words[1];
      if (words.size() == 2 && words[0] == QLatin1String("variant:")) saved_ << QStringLiteral("-variant") << words[1];
    }
  }
  ~XKeyboard() {
    if (!saved_.contains(QStringLiteral("-variant"))) saved_ << QStringLiteral("-variant") << QString();
    QProcess::execute(QStringLiteral("setxkbmap"), saved_);
  }
  XKeyboard(const XKeyboard&) = delete;
  XKeyboard& operator=(const XKeyboard&) = delete;
  void Use(const QStringList& layout) { QProcess::execute(QStringLiteral("setxkbmap"), layout); }
  static void Press(const QStringList& keys) {
    QProcess::execute(QStringLiteral("xdotool"), QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")} + keys);
  }

 private:
  QStringList saved_;  // setxkbmap's arguments that give the layout back
};

// A command key pressed while an accent is pending runs its shortcut and
// drops the accent, in the layouts where the pending accent would compose
// with the letter; on a layout without Latin letters the shortcuts go by
// the key's place.
TEST_F(QtToolkit, ACommandKeyAfterADeadKeyRunsItsShortcutAndDropsTheAccent) {
  OpenEditor(0, u"");
  const std::pair<char, int> shortcuts[] = {{'K', 95}, {'T', 96}, {'N', 97}, {'O', 98}, {'E', 99}};
  for (const auto& [letter, command] : shortcuts) toolkit().AddShortcut(0, Ctrl(letter), command);
  std::vector<int> commands;
  toolkit().Events().Bind({kCommandEvent}, [&] { commands.push_back(toolkit().Events().Current().object); });
  backend_.Activate(0);
  toolkit().FocusControl(0, kEditor);
  XKeyboard keyboard;

  const struct {
    QStringList layout;
    QStringList keys;
    std::vector<int> raised;
    Text typed;  // before the 1 typed after the keys
  } cases[] = {
      {{"us", "intl"}, {"dead_acute", "ctrl+k"}, {95}, u""},
      {{"us", "intl"}, {"dead_circumflex", "ctrl+t"}, {96}, u""},
      {{"us", "intl"}, {"dead_tilde", "ctrl+n"}, {97}, u""},
      // The accent still composes with a letter typed after it.
      {{"us", "intl"}, {"dead_acute", "e"}, {}, u"\u00E9"},
      {{"de"}, {"dead_circumflex", "ctrl+o"}, {98}, u""},
      {{"de"}, {"dead_acute", "ctrl+e"}, {99}, u""},
      {{"ru"}, {"ctrl+Cyrillic_el"}, {95}, u""},
      {{"ru"}, {"ctrl+Cyrillic_ie"}, {96}, u""},
  };
  for (const auto& c : cases) {
    const std::string name = (c.layout.join(' ') + QLatin1Char(' ') + c.keys.join(' ')).toStdString();
    keyboard.Use(c.layout);
    toolkit().SetControlText(0, kEditor, u"");
    commands.clear();
    XKeyboard::Press(c.keys + QStringList{QStringLiteral("1")});
    // Every key has come once the 1 typed after them has.
    EXPECT_TRUE(backend_.RunUntil([&] { return toolkit().ControlText(0, kEditor).ends_with(u'1'); })) << name;
    EXPECT_EQ(commands, c.raised) << name;
    EXPECT_EQ(toolkit().ControlText(0, kEditor), c.typed + u"1") << name;
  }
}

TEST_F(QtToolkit, LongLinesScrollSidewaysInsteadOfWrapping) {
  const Text line(400, u'x');
  QPlainTextEdit* editor = OpenEditor(0, line + u"\r\nnext");
  EXPECT_EQ(toolkit().PosFromChar(0, kEditor, 399).y, toolkit().PosFromChar(0, kEditor, 0).y);
  EXPECT_GT(editor->horizontalScrollBar()->maximum(), 0);
  // The caret at the end of the long line brings it into view.
  toolkit().SetSelection(0, kEditor, 400, 400);
  EXPECT_GT(editor->horizontalScrollBar()->value(), 0);
}

TEST_F(QtToolkit, PastedRichTextArrivesAsPlainTextInTheEditorsColours) {
  const struct {
    const char* name;
    bool withPlainText;
  } cases[] = {{"rich and plain text", true}, {"rich text only", false}};
  for (const auto& c : cases) {
    QPlainTextEdit* editor = OpenEditor(0, u"");
    toolkit().SetEditorBackground(0, kEditor, 0xFEFEFE);
    toolkit().SetEditorTextColour(0, kEditor, 0x010101);
    auto* clip = new QMimeData;
    clip->setHtml(QStringLiteral("<p><b style=\"color:#ff0000;font-size:40px\">Red</b> text</p>"));
    if (c.withPlainText) clip->setText(QStringLiteral("Red text"));
    QGuiApplication::clipboard()->setMimeData(clip);
    editor->paste();
    EXPECT_EQ(toolkit().ControlText(0, kEditor), u"Red text") << c.name;
    EXPECT_EQ(PixelsOf(editor->viewport(), QColor(255, 0, 0)), 0) << c.name << ": no colour of its own";
    EXPECT_GT(PixelsOf(editor->viewport(), QColor(1, 1, 1)), 0) << c.name << ": the editor's text colour";
    toolkit().CloseWindow(0);
  }
}

// A file manager's copy puts the file's URL and its name as plain text on
// the clipboard: a paste puts in that text. A list of files alone gives no
// text (Qt would offer its URLs as text), and a drag of the same data is
// still a drop of files, never text.
TEST_F(QtToolkit, APasteOfCopiedFilesPutsInTheirPlainTextAndNeverTheirUrls) {
  const QUrl file = QUrl::fromLocalFile(QStringLiteral("/home/user/notes/todo list.txt"));
  const struct {
    const char* name;
    QList<QUrl> urls;
    std::optional<QString> text;
    const char16_t* pasted;
  } cases[] = {
      {"a file and its path as text", {file}, QStringLiteral("/home/user/notes/todo list.txt"),
       u"/home/user/notes/todo list.txt"},
      {"two files and their names", {file, QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"))},
       QStringLiteral("todo list.txt\nb.txt"), u"todo list.txt\r\nb.txt"},
      {"a file alone", {file}, std::nullopt, u""},
      {"a web address and its text", {QUrl(QStringLiteral("https://example.org/a"))},
       QStringLiteral("https://example.org/a"), u"https://example.org/a"},
  };
  for (const auto& c : cases) {
    QPlainTextEdit* editor = OpenEditor(0, u"");
    auto* clip = new QMimeData;
    clip->setUrls(c.urls);
    if (c.text) clip->setText(*c.text);
    QGuiApplication::clipboard()->setMimeData(clip);
    editor->paste();
    EXPECT_EQ(toolkit().ControlText(0, kEditor), c.pasted) << c.name;
    toolkit().CloseWindow(0);
  }
  // The same data dragged onto an editor that takes drops opens the file.
  OpenEditor(0, u"");
  toolkit().EnableFileDrops(0, kEditor);
  int drops = 0;
  toolkit().Events().Bind({kDropEvent, 0}, [&] { ++drops; });
  auto* editor = qobject_cast<QPlainTextEdit*>(backend_.Control(0, kEditor));
  QMimeData dragged;
  dragged.setUrls({file});
  dragged.setText(file.toLocalFile());
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(editor->viewport(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(editor->viewport(), &drop);
  ASSERT_TRUE(backend_.RunUntil([&] { return drops == 1; }));
  EXPECT_EQ(toolkit().DroppedFiles(), std::vector<Text>{FromQString(file.toLocalFile())});
  EXPECT_EQ(toolkit().ControlText(0, kEditor), u"");
  toolkit().CloseWindow(0);
}

// A file name that is not UTF-8 comes through Qt as that file's name, its
// bytes kept: dropped (the URL holds the bytes percent-encoded) or chosen
// in the open dialog (Qt shows the byte as U+FFFD; the one entry of the
// folder that Qt shows so is the file). Two such entries: neither is taken.
TEST_F(QtToolkit, AFileNameThatIsNotUtf8ComesThroughQtWithItsBytes) {
  OpenEditor(0, u"");
  toolkit().EnableFileDrops(0, kEditor);
  int drops = 0;
  toolkit().Events().Bind({kDropEvent, 0}, [&] { ++drops; });
  auto* editor = qobject_cast<QPlainTextEdit*>(backend_.Control(0, kEditor));
  QMimeData dragged;
  dragged.setUrls({QUrl(QStringLiteral("file:///notes/caf%E9%201.txt")),
                   QUrl(QStringLiteral("file:///notes/caf%C3%A9.txt"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(editor->viewport(), &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(editor->viewport(), &drop);
  ASSERT_TRUE(backend_.RunUntil([&] { return drops == 1; }));
  EXPECT_EQ(toolkit().DroppedFiles(), (std::vector<Text>{u"/notes/caf\xDCE9 1.txt", u"/notes/caf\u00E9.txt"}));
  toolkit().CloseWindow(0);

  const QByteArray folder = QDir::tempPath().toUtf8() + "/orvel-qt-byte-names";
  std::filesystem::remove_all(folder.toStdString());
  ASSERT_TRUE(std::filesystem::create_directories(folder.toStdString() + "/d\xFC"));
  const auto make = [](const QByteArray& path) {
    std::FILE* raw = std::fopen(path.constData(), "w");
    if (raw) std::fclose(raw);
  };
  make(folder + "/d\xFC/caf\xE9.txt");
  const Text base = FromQString(QString::fromUtf8(folder));
  // The folder's own name is U+FFFD in Qt's eyes too.
  const std::optional<Text> chosen = qt::PathOfQtName(QFile::decodeName(folder + "/d\xFC/caf\xE9.txt"));
  EXPECT_EQ(chosen, std::optional<Text>(base + u"/d\xDCFC/caf\xDCE9.txt"));
  EXPECT_EQ(qt::PathOfQtName(QString::fromUtf8(folder + "/plain.txt")), std::optional<Text>(base + u"/plain.txt"));
  make(folder + "/d\xFC/caf\xE8.txt");
  EXPECT_EQ(qt::PathOfQtName(QFile::decodeName(folder + "/d\xFC/caf\xE9.txt")), std::nullopt) << "two namesakes";
  EXPECT_EQ(qt::PathOfQtName(QFile::decodeName(folder + "/d\xFC/gone\xE9.txt")), std::nullopt) << "no such file";
  std::filesystem::remove_all(folder.toStdString());
}

// Qt tells of a lost display (the X11 connection broken, the Wayland
// compositor gone) only in a message right before it ends the process,
// from the windows' thread (X11) or from the thread that reads the
// compositor's events (Wayland): the session's end runs first, once, on
// the windows' thread, with the editor's text still there to read, while
// the thread that told of it waits. Other messages run nothing.
TEST(QtToolkitDisplay, ALostDisplayRunsTheSessionsEndFirstWithTheTextStillThere) {
  const struct {
    const char* name;
    QtMsgType type;
    const char* message;
    bool ends;
  } cases[] = {
      {"X11, the server gone", QtWarningMsg, "The X11 connection broke (error 1). Did the X11 server die?", true},
      {"X11, a failed request", QtCriticalMsg, "The X11 connection broke: I/O error (code 1)", true},
      {"Wayland, the compositor gone", QtWarningMsg, "The Wayland connection broke. Did the Wayland compositor die?",
       true},
      {"Wayland, a protocol error", QtCriticalMsg, "The Wayland connection experienced a fatal error: Protocol error",
       true},
      {"another warning", QtWarningMsg, "QStandardPaths: XDG_RUNTIME_DIR not set", false},
      {"a debug line that quotes it", QtDebugMsg, "The X11 connection broke", false},
  };
  const auto tell = [](QtMsgType type, const char* message) {
    switch (type) {
      case QtWarningMsg: qWarning("%s", message); break;
      case QtCriticalMsg: qCritical("%s", message); break;
      default: qDebug("%s", message); break;
    }
  };
  for (const auto& c : cases) {
    for (const bool fromAnotherThread : {false, true}) {
      QtBackend backend;
      Toolkit& toolkit = backend.toolkit();
      WindowSpec wanted;
      wanted.innerWidth = 300;
      wanted.innerHeight = 200;
      wanted.title = u"Orvel Qt display";
      toolkit.OpenWindow(wanted);
      toolkit.CreateControl({0, kEditor, ControlKind::Editor, 0, 0, 300, 200, u"typed words"});
      int calls = 0;
      Text read;
      bool onTheWindowsThread = false, tellerWaited = false;
      std::atomic<bool> told{false};
      toolkit.OnSessionEnd([&] {
        ++calls;
        read = toolkit.ControlText(0, kEditor);
        onTheWindowsThread = QThread::currentThread() == qApp->thread();
        tellerWaited = !told;
      });
      const std::string name = std::string(c.name) + (fromAnotherThread ? ", from another thread" : "");
      if (fromAnotherThread) {
        std::thread teller([&] {
          tell(c.type, c.message);
          told = true;
        });
        backend.RunUntil([&] { return told.load(); });
        teller.join();
      }
      for (int twice = 0; twice < 2; ++twice) tell(c.type, c.message);  // once, however often Qt says so
      EXPECT_EQ(calls, c.ends ? 1 : 0) << name;
      if (c.ends) {
        EXPECT_EQ(read, u"typed words") << name;
        EXPECT_TRUE(onTheWindowsThread) << name;
        EXPECT_TRUE(tellerWaited) << name;
      }
    }
  }
}

TEST_F(QtToolkit, TheSelectionStaysInSightWhileAnotherWindowIsActive) {
  QPlainTextEdit* editor = OpenEditor(0, u"find me here");
  toolkit().SetSelection(0, kEditor, 5, 7);
  const QColor highlight = editor->palette().color(QPalette::Active, QPalette::Highlight);
  backend_.Activate(0);
  const int active = PixelsOf(editor->viewport(), highlight);
  EXPECT_GT(active, 0);
  OpenEditor(1, u"");
  backend_.Activate(1);
  ASSERT_FALSE(editor->hasFocus());
  EXPECT_EQ(PixelsOf(editor->viewport(), highlight), active);
}

}  // namespace
}  // namespace orvel
