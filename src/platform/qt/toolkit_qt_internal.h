// What the files of the Qt toolkit share: the records of numbered windows
// and controls, and the toolkit class, whose members are defined by concern
// across the folder (toolkit_qt.cpp, controls.cpp, key_filter.cpp,
// modal_boxes.cpp), as the Win32 toolkit's are. Private to the backend: the
// program and the tests see toolkit_qt.h, which holds no Qt type.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QFont>
#include <QInputMethodEvent>
#include <QMargins>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/posix/termination_signals.h"
#include "platform/qt/note_editor.h"
#include "platform/qt/qt_tone.h"
#include "platform/qt/toolkit_qt.h"
#include "platform/session_end.h"
#include "platform/toolkit.h"

namespace orvel::qt {

// A top-level window of the program. A close request is only reported: the
// program decides what closes.
class ProgramWindow final : public QWidget {
 public:
  std::function<void()> onClose;
  std::function<void()> onResize;
  std::function<void()> onMoveOrResize;
  std::function<void()> onHide;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void hideEvent(QHideEvent* event) override;
};

// Lets a function look at every event before its receiver does.
class EventFilter final : public QObject {
 public:
  explicit EventFilter(std::function<bool(QObject*, QEvent*)> filter) : filter_(std::move(filter)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override { return filter_(watched, event); }

 private:
  std::function<bool(QObject*, QEvent*)> filter_;
};

// Lets a function look at every message of the window system before Qt does.
class NativeEventFilter final : public QAbstractNativeEventFilter {
 public:
  explicit NativeEventFilter(std::function<bool(const QByteArray&, void*)> filter) : filter_(std::move(filter)) {}
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override { return filter_(type, message); }

 private:
  std::function<bool(const QByteArray&, void*)> filter_;
};

struct ControlRecord {
  ControlKind kind = ControlKind::Editor;
  QWidget* widget = nullptr;  // a child of the window, which deletes it
  NoteEditor* editor = nullptr;
};

struct WindowRecord {
  int number = 0;
  std::unique_ptr<ProgramWindow> widget;
  WindowStyle style = WindowStyle::Overlapped;
  std::map<int, ControlRecord> controls;
  std::vector<int> tabOrder;  // controls that take the focus, in the order they were made
  std::map<int, QTimer*> timers;  // children of the window
  ShortcutTable shortcuts;
  WindowGeometry normal;  // where the window stands in normal state
  // The window manager activates a window opened visible a moment later;
  // that activation belongs to the opening, which raises nothing.
  bool openingActivation = false;
  // The title as the program set it and as the window shows it; told when
  // the window is exposed (on the screen, ready to paint) or hidden, and
  // when its timer (a child of the window) runs out.
  WindowTitle title;
  QTimer* titleTimer = nullptr;
};

class QtToolkit final : public Toolkit {
 public:
  explicit QtToolkit(QtToolkitOptions options);
  ~QtToolkit() override;
  QtToolkit(const QtToolkit&) = delete;
  QtToolkit& operator=(const QtToolkit&) = delete;

  EventModel& Events() override { return events_; }

  // Windows (toolkit_qt.cpp).
  void OpenWindow(const WindowSpec& wanted) override;
  void ShowWindow(int window) override;
  void HideWindow(int window) override;
  void ActivateWindow(int window) override;
  bool IsWindowVisible(int window) override;
  WindowState State(int window) override;
  WindowGeometry Geometry(int window) override;
  WindowGeometry NormalGeometry(int window) override;
  bool WindowPlacesKnown() override;
  std::vector<Rect> WorkAreas() override;
  Rect OuterRect(const WindowSpec& asked) override;
  Rect CaptionRect(const WindowSpec& asked) override;
  void SetInnerSize(int window, int innerWidth, int innerHeight) override;
  void SetTopmost(int window, bool topmost) override;
  Text Title(int window) override;
  void SetTitle(int window, const Text& title) override;
  void CloseWindow(int window) override;

  // Fonts (toolkit_qt.cpp).
  void LoadFont(int font, const Text& face, int points) override;
  TextSize MeasureText(int font, const Text& text) override;

  // Controls (controls.cpp).
  void CreateControl(const ControlSpec& wanted) override;
  void SetControlFont(int window, int control, int font) override;
  void ResizeControl(int window, int control, int width, int height) override;
  void FocusControl(int window, int control) override;
  Text ControlText(int window, int control) override;
  int ControlTextLength(int window, int control) override;
  void SetControlText(int window, int control, const Text& text) override;
  void ReloadText(int window, int control, const Text& text) override;
  void SetSelection(int window, int control, int start, int end) override;
  void MoveCaretToEnd(int window, int control) override;
  void SetLabel(int window, int control, int label) override;
  void SetAccessibleName(int window, int control, const Text& name) override;

  // The editor and the files dropped on it (controls.cpp).
  // The editor is always plain text.
  void SetPlainTextMode(int, int) override {}
  void SetEditorBackground(int window, int control, Colour colour) override;
  void SetEditorTextColour(int window, int control, Colour colour) override;
  void ReplaceSelection(int window, int control, const Text& text) override;
  EditorSelection Selection(int window, int control) override;
  void MergeText(int window, int control, int first, int last, const Text& text, EditorSelection selection) override;
  int FindText(int window, int control, int start, const Text& text) override;
  void EnableFileDrops(int window, int control) override;
  std::vector<Text> DroppedFiles() override { return dropped_; }
  Rect FormattingRect(int window, int control) override;
  int CharFromPos(int window, int control, Point point) override;
  Point PosFromChar(int window, int control, int index) override;
  Text TextRange(int window, int control, int first, int last) override;
  void SetAfterPaint(int window, int control, AfterPaint hook) override;

  // Shortcut tables (key_filter.cpp).
  void AddShortcut(int window, KeyValue key, int command) override;

  void Beep(int frequency, int milliseconds) override { SoundTone(frequency, milliseconds); }
  // Qt's pixels are independent of the screen: it scales every window, its
  // controls and fonts to the screen's resolution itself, and again when a
  // window moves to another screen. The program's layouts go as they are.
  int ScreenDpi() override { return kLayoutDpi; }
  void StartTimer(int window, int timer, int milliseconds) override;
  void StopTimer(int window, int timer) override;

  // Modal boxes (modal_boxes.cpp).
  void ShowMessageBox(const Text& caption, const Text& text, BoxIcon icon) override;
  Text ShowOpenDialog(const OpenDialogSpec& wanted) override;

  void OnSessionEnd(std::function<void()> handler) override;
  void Release() override;

 private:
  class ModalScope;  // modal_boxes.cpp

  // The window's flags change in place (toolkit_qt.cpp).
  static void SetStaysOnTop(QWidget& widget, bool onTop);
  static bool OnWayland();
  void KeepAboveOwner(QWidget& tool);
  QMargins FrameMargins() const;
  static constexpr int kUsualBorder = 4, kUsualCaption = 30;
  static QFont GuiFont();
  QFont FontOf(int font, const QFont& otherwise) const;
  static QString NameFilter(const OpenDialogSpec& wanted);  // modal_boxes.cpp

  // Every event, before its receiver sees it (key_filter.cpp): key presses
  // for the shortcut tables, activations, exposures.
  bool FilterEvent(QObject* target, QEvent* event);
  bool FilterKey(QObject* target, QEvent* event);
  bool FilterComposedKey(QInputMethodEvent* composed);
  bool FilterNativeEvent(const QByteArray& type, void* message);
  KeyValue KeyPressModifiers() const;
  bool OfferToActiveTable(KeyValue key);
  static bool FocusInWritableEditor();
  void MoveFocus(const WindowRecord& record, bool backward);

  // Carries out what the window's title asks for.
  void Carry(WindowRecord& record, const TitleSteps& steps);
  void RememberNormal(int window);
  void WatchTerminationSignals();
  void RemoveControl(WindowRecord& window, int number);  // controls.cpp

  WindowRecord* FindWindowRecord(int window);
  QWidget* WindowWidget(int window);
  WindowRecord* RecordOfWidget(const QWidget* widget);
  ControlRecord* FindControl(int window, int control);
  NoteEditor* Editor(int window, int control);

  void Raise(int kind, int window, int object, int subtype) { events_.Raise({kind, window, object, subtype}); }

  QtToolkitOptions options_;
  EventModel events_;
  EventFilter eventFilter_;
  NativeEventFilter nativeEventFilter_;
  KeyValue keyPressModifiers_ = 0;  // X11: those of the last key press
  std::map<int, std::unique_ptr<WindowRecord>> windows_;
  std::map<int, QFont> fonts_;
  std::vector<Text> dropped_;
  SessionEnd sessionEnd_;
  bool sessionWatched_ = false;
  std::unique_ptr<TerminationSignals> terminationSignals_;
  QSocketNotifier* signalNotifier_ = nullptr;
  int sizeEvents_ = 0;
};

}  // namespace orvel::qt
