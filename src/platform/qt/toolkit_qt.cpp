// The toolkit on Qt 6 Widgets. Windows and controls are known by the
// numbers the program gives them. Native notifications become events while
// Qt delivers them; the event model's pump is one round of Qt's event
// processing.
// Here: windows (opening, showing, places and states, the work areas, the
// title through WindowTitle), fonts, timers, the session's end (the
// desktop's, a termination signal, a lost display) and the records.
// Beside it: controls.cpp (controls and the editor), key_filter.cpp
// (shortcut tables, activations, exposures), modal_boxes.cpp (message
// boxes, the open dialog), note_editor.cpp (the editor control);
// toolkit_qt_internal.h declares the class.
// Quirks handled here: X11 places a new window by its inside (static
// gravity), so positions given and taken are the inside's, and the frame
// is known only once the window manager has drawn one (FrameMargins); the
// window manager activates a window opened visible a moment later; Qt says
// nothing when a size stays as it is; a Wayland compositor tells no
// places; Qt ends the process itself when the display is lost.
#include "platform/qt/toolkit_qt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QScreen>
#include <QSemaphore>
#include <QSessionManager>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/qt/qt_text.h"
#include "platform/qt/toolkit_qt_internal.h"
#include "platform/system.h"

namespace orvel::qt {

namespace {

// Qt reports a lost display through its message handler right before it
// ends the process, and nothing else tells the program: on X11 with a
// warning and exit(1) when the connection broke (the server died, or the
// client was killed), on Wayland with a warning from its thread that reads
// the compositor's events when the compositor went away. While a toolkit
// watches for the session's end, it hears of these messages first. The
// session's end runs on the thread of the windows, where the editor's text
// can be read: a message from another thread waits for it there, for a
// while (that thread may itself be waited for; then the process ends).
std::function<void()> g_displayLost;  // set and read on the windows' thread
QtMessageHandler g_formerMessageHandler = nullptr;
constexpr int kDisplayLostWait = 10000;  // milliseconds

bool TellsOfALostDisplay(QtMsgType type, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return false;
  return message.startsWith(QLatin1String("The X11 connection broke")) ||
         message.startsWith(QLatin1String("The Wayland connection"));
}

void HearMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (TellsOfALostDisplay(type, message) && qApp) {
    if (QThread::currentThread() == qApp->thread()) {
      if (g_displayLost) g_displayLost();
    } else {
      auto done = std::make_shared<QSemaphore>();
      QMetaObject::invokeMethod(
          qApp,
          [done] {
            if (g_displayLost) g_displayLost();
            done->release();
          },
          Qt::QueuedConnection);
      done->tryAcquire(1, kDisplayLostWait);
    }
  }
  if (g_formerMessageHandler) g_formerMessageHandler(type, context, message);
}

}  // namespace

void ProgramWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (onClose) onClose();
}

void ProgramWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (onMoveOrResize) onMoveOrResize();
  if (onResize) onResize();
}

void ProgramWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (onMoveOrResize) onMoveOrResize();
}

// Hidden by the program, or minimised.
void ProgramWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (onHide) onHide();
}

namespace {

// X11 quirk: on a screen scaled by a fraction, Qt asks the window manager
// to size a window only in steps of the scale rounded (2 pixels at 150 %
// and at 175 %), counted from a base size of Qt's own, and the window
// manager rounds every size asked down to a step. A size stored at the
// close would come back a pixel smaller at every start. A base size with
// the same remainder as the size asked, in each direction, lets that size
// stand; what the user then drags still goes in steps.
void LetTheSizeStand(QWidget& widget, int innerWidth, int innerHeight) {
  QWindow* native = widget.windowHandle();
  if (!native) return;
  const qreal scale = native->devicePixelRatio();
  const int step = qRound(scale);
  if (step <= 1 || scale == step) return;
  // In the pixels of the screen, as Qt scales a size.
  const auto onScreen = [scale](int length) { return qRound(length * scale); };
  const auto base = [&](int length) {
    const int remainder = onScreen(length) % step;
    for (int candidate = 1; candidate <= 4 * step; ++candidate) {
      if (onScreen(candidate) % step == remainder) return candidate;
    }
    return 1;
  };
  native->setBaseSize(QSize(base(innerWidth), base(innerHeight)));
}

}  // namespace

QtToolkit::QtToolkit(QtToolkitOptions options)
    : options_(options),
      eventFilter_([this](QObject* target, QEvent* event) { return FilterEvent(target, event); }),
      nativeEventFilter_([this](const QByteArray& type, void* message) { return FilterNativeEvent(type, message); }) {
  events_.SetNativePump([] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); });
  qApp->installEventFilter(&eventFilter_);
  qApp->installNativeEventFilter(&nativeEventFilter_);
}

QtToolkit::~QtToolkit() {
  Release();
  qApp->removeEventFilter(&eventFilter_);
  qApp->removeNativeEventFilter(&nativeEventFilter_);
  if (sessionWatched_) {
    qInstallMessageHandler(g_formerMessageHandler);
    g_formerMessageHandler = nullptr;
    g_displayLost = nullptr;
  }
  delete signalNotifier_;
  terminationSignals_.reset();
}

void QtToolkit::OpenWindow(const WindowSpec& wanted) {
  CloseWindow(wanted.number);  // a number names one window
  // Making and showing the window sizes it; none of that is an event: the
  // program lays out a new window itself.
  EventModel::CreatingControl creating(events_);
  auto record = std::make_unique<WindowRecord>();
  record->number = wanted.number;
  record->style = wanted.style;
  record->widget = std::make_unique<ProgramWindow>();
  ProgramWindow& widget = *record->widget;
  if (wanted.style == WindowStyle::Tool) {
    // Caption and close button only, and a size of its own: the hints ask
    // for no minimise or maximise box. A window manager that draws its
    // buttons whatever the hints say (openbox) still shows them. Not a
    // dialog or tool window, which would belong to the main window.
    widget.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    widget.setFixedSize(wanted.innerWidth, wanted.innerHeight);
  } else {
    widget.resize(wanted.innerWidth, wanted.innerHeight);
  }
  widget.setWindowTitle(ToQString(wanted.title));
  record->title = WindowTitle(wanted.title);
  record->titleTimer = new QTimer(&widget);
  record->titleTimer->setSingleShot(true);
  QObject::connect(record->titleTimer, &QTimer::timeout, &widget, [this, number = wanted.number] {
    if (WindowRecord* r = FindWindowRecord(number)) Carry(*r, r->title.TimerFired());
  });
  widget.setAutoFillBackground(true);
  widget.setBackgroundRole(wanted.buttonFace ? QPalette::Button : QPalette::Base);
  if (wanted.programIcon) widget.setWindowIcon(QIcon(QStringLiteral(":/orvel/orvel.ico")));
  int x = wanted.x;
  int y = wanted.y;
  if (wanted.centred) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    x = screen.x() + (screen.width() - std::min(screen.width(), wanted.innerWidth)) / 2;
    y = screen.y() + (screen.height() - std::min(screen.height(), wanted.innerHeight)) / 2;
  }
  // Placed by its inside (X11 static gravity): the window manager's frame
  // goes around that, whatever its size, so a stored position comes back.
  widget.setGeometry(x, y, wanted.innerWidth, wanted.innerHeight);
  if (wanted.style != WindowStyle::Tool && !OnWayland()) {
    widget.winId();
    LetTheSizeStand(widget, wanted.innerWidth, wanted.innerHeight);
  }
  record->normal = {x, y, wanted.innerWidth, wanted.innerHeight};
  const int number = wanted.number;
  widget.onClose = [this, number] { Raise(kCloseEvent, number, number, 0); };
  widget.onResize = [this, number] {
    const WindowRecord* r = FindWindowRecord(number);
    if (!r || r->widget->isMinimized()) return;
    ++sizeEvents_;
    Raise(kSizeEvent, number, 0, 0);
  };
  widget.onMoveOrResize = [this, number] { RememberNormal(number); };
  widget.onHide = [this, number] {
    if (WindowRecord* r = FindWindowRecord(number)) r->title.WindowHidden();
  };
  record->openingActivation = wanted.visible;
  if (wanted.style == WindowStyle::Tool && OnWayland()) KeepAboveOwner(widget);
  windows_[number] = std::move(record);
  if (wanted.visible) {
    widget.show();
    widget.raise();
    widget.activateWindow();
  }
}

void QtToolkit::ShowWindow(int window) {
  if (QWidget* widget = WindowWidget(window)) widget->showNormal();
}

void QtToolkit::HideWindow(int window) {
  if (QWidget* widget = WindowWidget(window)) widget->hide();
}

// The window manager grants the activation a moment later; the focus
// comes back to the control that had it (Qt keeps each window's own).
// Wayland quirk: a compositor may refuse to activate a window that is
// already on the screen (weston does), and the keys would go on to the
// window that has them; a window shown anew is activated as it maps. A
// tool window on the screen and not active is therefore hidden and shown
// again (one still mapping, not yet exposed, is activated anyway).
void QtToolkit::ActivateWindow(int window) {
  const WindowRecord* record = FindWindowRecord(window);
  if (!record || !record->widget->isVisible()) return;
  QWidget& widget = *record->widget;
  const QWindow* native = widget.windowHandle();
  if (OnWayland() && record->style == WindowStyle::Tool && native && native->isExposed() && !widget.isActiveWindow()) {
    widget.hide();
    widget.show();
    return;
  }
  widget.raise();
  widget.activateWindow();
}

bool QtToolkit::IsWindowVisible(int window) {
  QWidget* widget = WindowWidget(window);
  return widget && widget->isVisible();
}

WindowState QtToolkit::State(int window) {
  QWidget* widget = WindowWidget(window);
  if (!widget) return WindowState::Normal;
  if (widget->isMinimized()) return WindowState::Minimised;
  if (widget->isMaximized()) return WindowState::Maximised;
  return WindowState::Normal;
}

// X11 quirk: a new window is placed by where its inside goes (see
// OpenWindow), so the position given back is the inside's too. Were it
// the frame's, a window reopened where it was closed would creep up and
// left by its frame at every start.
WindowGeometry QtToolkit::Geometry(int window) {
  QWidget* widget = WindowWidget(window);
  if (!widget) return {};
  const QRect inner = widget->geometry();
  return {inner.x(), inner.y(), inner.width(), inner.height()};
}

WindowGeometry QtToolkit::NormalGeometry(int window) {
  const WindowRecord* record = FindWindowRecord(window);
  if (!record) return {};
  if (State(window) == WindowState::Normal) return Geometry(window);
  return record->normal;
}

// A Wayland compositor places windows itself and tells nobody where.
bool QtToolkit::WindowPlacesKnown() { return !OnWayland(); }

bool QtToolkit::OnWayland() { return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")); }

std::vector<Rect> QtToolkit::WorkAreas() {
  std::vector<Rect> areas;
  const QScreen* primary = QGuiApplication::primaryScreen();
  const auto add = [&areas](const QScreen* screen) {
    const QRect area = screen->availableGeometry();
    areas.push_back({area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
  };
  if (primary) add(primary);
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) add(screen);
  }
  return areas;
}

// Placed by its inside (see OpenWindow), the frame around it. The window
// manager adds its frame only once a window is shown: the frame of a
// window of ours on screen where there is one, else a usual one.
Rect QtToolkit::OuterRect(const WindowSpec& asked) {
  const QMargins frame = FrameMargins();
  return {asked.x - frame.left(), asked.y - frame.top(), asked.x + asked.innerWidth + frame.right(),
          asked.y + asked.innerHeight + frame.bottom()};
}

Rect QtToolkit::CaptionRect(const WindowSpec& asked) {
  const QMargins frame = FrameMargins();
  return {asked.x - frame.left(), asked.y - frame.top(), asked.x + asked.innerWidth + frame.right(), asked.y};
}

void QtToolkit::SetInnerSize(int window, int innerWidth, int innerHeight) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  // A visible window is resized, and hears of it, inside this call. When
  // the size stays as it is Qt says nothing; the event is raised anyway.
  const int sizeEventsBefore = sizeEvents_;
  if (record->style == WindowStyle::Tool) {
    record->widget->setFixedSize(innerWidth, innerHeight);
  } else {
    if (!OnWayland()) LetTheSizeStand(*record->widget, innerWidth, innerHeight);
    record->widget->resize(innerWidth, innerHeight);
  }
  if (sizeEvents_ == sizeEventsBefore) Raise(kSizeEvent, window, 0, 0);
}

void QtToolkit::SetTopmost(int window, bool topmost) {
  if (QWidget* widget = WindowWidget(window)) SetStaysOnTop(*widget, topmost);
}

Text QtToolkit::Title(int window) {
  const WindowRecord* record = FindWindowRecord(window);
  return record ? record->title.Asked() : Text();
}

// A new title makes the window manager draw the frame again, which holds
// up the frame that shows a typed character when the two meet: the window
// system hears of the title a frame later, when the character is long on
// the screen. (Told right after the paint, the frame's redraw still meets
// the character's way to the screen: 1.40 against 1.10 ms from key to
// pixels on a busy machine.)
void QtToolkit::SetTitle(int window, const Text& title) {
  if (WindowRecord* record = FindWindowRecord(window)) Carry(*record, record->title.Set(title));
}

void QtToolkit::Carry(WindowRecord& record, const TitleSteps& steps) {
  if (steps.stopTimer) record.titleTimer->stop();
  if (steps.show) record.widget->setWindowTitle(ToQString(*steps.show));
  if (steps.startTimer) record.titleTimer->start(kTitleFrame);
}

void QtToolkit::CloseWindow(int window) {
  auto found = windows_.find(window);
  if (found == windows_.end()) return;
  std::unique_ptr<WindowRecord> record = std::move(found->second);
  windows_.erase(found);
  for (auto& [number, timer] : record->timers) timer->stop();
  record->titleTimer->stop();
  record->widget->hide();
  record->widget->setWindowTitle({});  // nothing names a closed window any more
  // Deleted once Qt is done with whatever it is delivering to it now.
  record->widget.release()->deleteLater();
}

void QtToolkit::LoadFont(int font, const Text& face, int points) {
  if (font == kGuiFont) return;  // the system's own is not ours to replace
  const QString family = ToQString(face);
  QFont loaded = QFontDatabase::hasFamily(family) ? QFont(family)
                                                  // Where the face is missing: the system's fixed-width font.
                                                  : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  const qreal dpi = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInchY() : 96;
  loaded.setPixelSize(std::max(1, qRound(points * dpi / 72.0)));
  // Crisp glyphs, as the note font has on Windows: a digit painted over in
  // its colour covers every pixel of the glyph below, and leaves no edge
  // of another colour.
  loaded.setStyleStrategy(QFont::NoAntialias);
  fonts_[font] = loaded;
}

// As a QLabel lays out a line of plain text in the font.
TextSize QtToolkit::MeasureText(int font, const Text& text) {
  const QFontMetrics metrics(FontOf(font, QApplication::font()));
  const QRect bounds =
      metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ToQString(text));
  return {bounds.width(), bounds.height()};
}

void QtToolkit::StartTimer(int window, int timer, int milliseconds) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  QTimer*& slot = record->timers[timer];
  if (!slot) {
    slot = new QTimer(record->widget.get());
    QObject::connect(slot, &QTimer::timeout, slot, [this, window, timer] { Raise(kTimerEvent, window, timer, 0); });
  }
  slot->start(std::max(milliseconds, 0));
}

void QtToolkit::StopTimer(int window, int timer) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return;
  const auto found = record->timers.find(timer);
  if (found != record->timers.end() && found->second) found->second->stop();
}

void QtToolkit::OnSessionEnd(std::function<void()> handler) {
  sessionEnd_.SetHandler(std::move(handler));
  if (!sessionWatched_) {
    sessionWatched_ = true;
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [this](QSessionManager&) { sessionEnd_.Run(); });
    WatchTerminationSignals();
    // Qt ends the process itself once the handler returns (exit(1)); where
    // a thread is still stuck on a disk, it ends at once here instead.
    g_displayLost = [this] {
      sessionEnd_.Run();
      EndOfProgram(1);
    };
    g_formerMessageHandler = qInstallMessageHandler(&HearMessage);
  }
}

void QtToolkit::Release() {
  while (!windows_.empty()) {
    auto first = windows_.begin();
    std::unique_ptr<WindowRecord> record = std::move(first->second);
    windows_.erase(first);
    for (auto& [number, timer] : record->timers) timer->stop();
    record->widget.reset();
  }
  fonts_.clear();
  dropped_.clear();
}

// Wayland: a window stays above another only as its transient (a
// compositor keeps no window on top of all). A tool window belongs to the
// program's first overlapped window, which is the main one.
void QtToolkit::KeepAboveOwner(QWidget& tool) {
  for (const auto& [number, record] : windows_) {
    if (record->style != WindowStyle::Overlapped) continue;
    record->widget->winId();  // makes its native window
    tool.winId();
    tool.windowHandle()->setTransientParent(record->widget->windowHandle());
    return;
  }
}

// The window's flags change in place: QWidget::setWindowFlags would hide
// the window and make it anew.
void QtToolkit::SetStaysOnTop(QWidget& widget, bool onTop) {
  Qt::WindowFlags flags = widget.windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
  widget.overrideWindowFlags(flags);
  if (QWindow* native = widget.windowHandle()) native->setFlags(flags);
}

QMargins QtToolkit::FrameMargins() const {
  for (const auto& [number, record] : windows_) {
    const QWidget& widget = *record->widget;
    if (!widget.isVisible()) continue;
    const QRect frame = widget.frameGeometry();
    const QRect inner = widget.geometry();
    if (frame != inner) {
      return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
              frame.bottom() - inner.bottom()};
    }
  }
  return {kUsualBorder, kUsualCaption, kUsualBorder, kUsualBorder};
}

// The font of small dialog windows: the desktop's own, at the 8 points
// that the program's fixed control places were laid out for.
QFont QtToolkit::GuiFont() {
  QFont font = QApplication::font();
  font.setPointSize(8);
  return font;
}

QFont QtToolkit::FontOf(int font, const QFont& otherwise) const {
  if (font == kGuiFont) return GuiFont();
  auto found = fonts_.find(font);
  return found == fonts_.end() ? otherwise : found->second;
}

void QtToolkit::RememberNormal(int window) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record || !record->widget->isVisible()) return;
  if (record->widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  record->normal = Geometry(window);
}

// SIGTERM, SIGHUP and SIGINT end the session as the desktop's own end does
// (termination_signals.h reports them through a descriptor).
void QtToolkit::WatchTerminationSignals() {
  terminationSignals_ = std::make_unique<TerminationSignals>();
  if (!terminationSignals_->Watching()) return;
  signalNotifier_ = new QSocketNotifier(terminationSignals_->Descriptor(), QSocketNotifier::Read);
  QObject::connect(signalNotifier_, &QSocketNotifier::activated, signalNotifier_, [this] {
    terminationSignals_->Acknowledge();
    sessionEnd_.Run();
    if (options_.endProcessAfterSignal) std::_Exit(0);
  });
}

WindowRecord* QtToolkit::FindWindowRecord(int window) {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : found->second.get();
}

QWidget* QtToolkit::WindowWidget(int window) {
  WindowRecord* record = FindWindowRecord(window);
  return record ? record->widget.get() : nullptr;
}

WindowRecord* QtToolkit::RecordOfWidget(const QWidget* widget) {
  if (!widget) return nullptr;
  for (auto& [number, record] : windows_) {
    if (record->widget.get() == widget) return record.get();
  }
  return nullptr;
}

ControlRecord* QtToolkit::FindControl(int window, int control) {
  WindowRecord* record = FindWindowRecord(window);
  if (!record) return nullptr;
  auto found = record->controls.find(control);
  return found == record->controls.end() ? nullptr : &found->second;
}

NoteEditor* QtToolkit::Editor(int window, int control) {
  const ControlRecord* record = FindControl(window, control);
  return record ? record->editor : nullptr;
}

}  // namespace orvel::qt

namespace orvel {

std::unique_ptr<Toolkit> MakeQtToolkit(QtToolkitOptions options) { return std::make_unique<qt::QtToolkit>(options); }

}  // namespace orvel
