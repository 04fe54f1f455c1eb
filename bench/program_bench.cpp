// The program's own costs, in process (Google Benchmark). The program runs
// on the fake toolkit (its own work alone) or on the Qt toolkit on Qt's
// off-screen platform (the editor's work as well), with the fake system
// where the clock must be moved and the POSIX one where the disk counts.
//
//   program_bench [Google Benchmark options]
//
// QT_QPA_PLATFORM is set to "offscreen" unless it is set already.
#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "app/orvel.h"
#include "core/program_state.h"
#include "notes/errands.h"
#include "notes/line_merge.h"
#include "notes/note_text.h"
#include "notes/note_load.h"
#include "notes/note_save.h"
#include "platform/fake/fake_system.h"
#include "platform/fake/fake_toolkit.h"
#include "platform/qt/toolkit_qt.h"
#include "platform/forwarding_system.h"
#include "platform/system.h"
#include "settings/settings_format.h"
#include "ui/digit_highlighter.h"
#include "ui/find_window.h"
#include "ui/main_window.h"
#include "mixed_note.h"
#include "program/machine.h"

namespace orvel {
namespace {

using bench::DigitNote;
using bench::MixedNote;


void Drain(Toolkit& toolkit) {
  while (!toolkit.Events().QueueEmpty()) toolkit.Events().Wait();
}

// A folder of its own on the disk the notes would be on (not a tmpfs).
std::string ScratchFolder() {
  static std::string folder;
  if (folder.empty()) {
    const char* base = std::getenv("ORVEL_BENCH_DIR");
    std::string pattern = std::string(base ? base : ".") + "/program-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    std::atexit([] { std::system(("rm -rf '" + folder + "'").c_str()); });
  }
  return folder;
}

// ---- the program on the fake toolkit -----------------------------------------

struct FakeProgram {
  FakeProgram() { LayOutMachine(system); }
  void Start(const Text& note, std::string bytes) {
    system.AddFile(note, std::move(bytes));
    CommandLine line({note});
    StartUp(state, line);
    Drain(toolkit);
  }
  FakeSystem system{u'\\'};
  FakeToolkit toolkit{system};
  ProgramState state{toolkit, system};
};

// One key typed and one taken back, each handled as the program handles
// a change (TrackChange: the mark, the text's length counted, the title).
// The clock moves past the throttle before each, so every key is counted
// and changes the title: the worst case.
void BM_Keystroke_Fake(benchmark::State& bench) {
  FakeProgram program;
  program.Start(u"C:\\notes\\bench.txt", MixedNote(static_cast<std::size_t>(bench.range(0)) * 1024));
  program.toolkit.Select(-1, -1);
  for (auto _ : bench) {
    program.system.AdvanceMilliseconds(250);
    program.toolkit.Type(u"x");
    Drain(program.toolkit);
    program.system.AdvanceMilliseconds(250);
    program.toolkit.Backspace();
    Drain(program.toolkit);
  }
  bench.counters["per_key"] = benchmark::Counter(static_cast<double>(bench.iterations()) * 2,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                    benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Keystroke_Fake)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// ---- the program on the Qt toolkit (off-screen) ---------------------------------

struct QtProgram {
  explicit QtProgram(System& systemIn, int width = 800, int height = 600)
      : toolkit(MakeQtToolkit({false})), state(*toolkit, systemIn) {
    BuildMainWindow(state, 0, 0, width, height);
    QApplication::processEvents();
  }
  ~QtProgram() {
    toolkit->Release();
    QApplication::processEvents();
  }
  LoadResult Load(const Text& path) {
    state.notePath = path;
    const LoadResult result = LoadNote(state);
    QApplication::processEvents();
    return result;
  }
  QPlainTextEdit* Editor() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* editor = top->findChild<QPlainTextEdit*>()) return editor;
    }
    return nullptr;
  }
  std::unique_ptr<Toolkit> toolkit;
  ProgramState state;
};

struct FakeMachine {
  FakeMachine() { LayOutMachine(system); }
  FakeSystem system{u'\\'};
};

// The same keystroke on Qt's editor: the insertion at the caret (the
// document, its layout, the caret kept in sight) and the program's change
// handler. Painting is not part of it.
void BM_Keystroke_Qt(benchmark::State& bench) {
  FakeMachine machine;
  QtProgram program(machine.system);
  const std::string bytes = MixedNote(static_cast<std::size_t>(bench.range(0)) * 1024);
  machine.system.AddFile(u"C:\\notes\\bench.txt", bytes);
  program.Load(u"C:\\notes\\bench.txt");
  program.state.toolkit.Events().Bind({kControlEvent, kMainWindow, kEditor, kEditChanged},
                                      [&program] { TrackChange(program.state); });
  Toolkit& toolkit = *program.toolkit;
  const int length = static_cast<int>(DecodeNoteFile(bytes, Windows1252()).text.size());
  toolkit.MoveCaretToEnd(kMainWindow, kEditor);
  for (auto _ : bench) {
    machine.system.AdvanceMilliseconds(250);
    toolkit.ReplaceSelection(kMainWindow, kEditor, u"x");
    Drain(toolkit);
    machine.system.AdvanceMilliseconds(250);
    toolkit.SetSelection(kMainWindow, kEditor, length, length + 1);
    toolkit.ReplaceSelection(kMainWindow, kEditor, u"");
    Drain(toolkit);
  }
  if (toolkit.ControlText(kMainWindow, kEditor).size() < static_cast<std::size_t>(length)) bench.SkipWithError("text lost");
  bench.counters["per_key"] = benchmark::Counter(static_cast<double>(bench.iterations()) * 2,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                    benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Keystroke_Qt)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

// Loading a 64 KB note from the disk into Qt's editor: the read, the
// decoding, the editor's text, the title.
void BM_Load64K_Qt(benchmark::State& bench) {
  auto system = MakePlatformSystem();
  QtProgram program(*system);
  const std::string path = ScratchFolder() + "/load.txt";
  {
    const std::string bytes = MixedNote(64 * 1024);
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  const Text note = Utf8ToText(path);
  for (auto _ : bench) {
    program.state.shownPath.clear();  // each load as the first
    if (program.Load(note) != LoadResult::Loaded) bench.SkipWithError("the note did not load");
  }
}
BENCHMARK(BM_Load64K_Qt)->Unit(benchmark::kMillisecond);

// ---- saving ----------------------------------------------------------------------

// The POSIX system with FlushToDisk doing nothing: the save without the
// file's fsync. The folder's fsync after the rename stays (it is part of
// ReplaceAtomically), and so does ext4's writeback of a file renamed over
// another (auto_da_alloc).
class NoFlushSystem final : public ForwardingSystem {
  class NoFlushFile final : public File {
   public:
    explicit NoFlushFile(std::unique_ptr<File> inner) : inner_(std::move(inner)) {}
    bool Read(std::size_t most, std::string& bytes) override { return inner_->Read(most, bytes); }
    bool Write(std::string_view bytes) override { return inner_->Write(bytes); }
    bool Rewind() override { return inner_->Rewind(); }
    bool TruncateHere() override { return inner_->TruncateHere(); }
    bool FlushToDisk() override { return true; }

   private:
    std::unique_ptr<File> inner_;
  };

 public:
  using ForwardingSystem::ForwardingSystem;
  std::unique_ptr<File> OpenFile(const Text& path, const FileMode& mode) override {
    auto file = ForwardingSystem::OpenFile(path, mode);
    return file ? std::make_unique<NoFlushFile>(std::move(file)) : nullptr;
  }
};

// AutoSave of a marked 64 KB note on the disk: the text read from the
// editor, encoded, the check for another writer, the temporary file
// written (and flushed), renamed over the note, its hash, the title. The
// disk's part runs aside, off the window's thread; it is waited for here,
// so that the figure is the whole save.
void AutoSave64K(benchmark::State& bench, bool flush) {
  auto posix = MakePlatformSystem();
  NoFlushSystem noFlush(*posix);
  System& system = flush ? *posix : static_cast<System&>(noFlush);
  FakeSystem clock(u'/');
  FakeToolkit toolkit(clock);
  ProgramState state(toolkit, system);
  BuildMainWindow(state, 0, 0, 800, 600);
  const std::string path = ScratchFolder() + (flush ? "/save-flush.txt" : "/save.txt");
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    const std::string bytes = MixedNote(64 * 1024);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  state.notePath = Utf8ToText(path);
  if (LoadNote(state) != LoadResult::Loaded) bench.SkipWithError("the note did not load");
  for (auto _ : bench) {
    state.marked = true;
    AutoSave(state);
    SettleErrands(state, SaveTarget(state), system.MonotonicMilliseconds() + 60'000);
    if (state.marked) bench.SkipWithError("the save failed");
  }
}
void BM_AutoSave64K_Flush(benchmark::State& bench) { AutoSave64K(bench, true); }
void BM_AutoSave64K_NoFlush(benchmark::State& bench) { AutoSave64K(bench, false); }
BENCHMARK(BM_AutoSave64K_Flush)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_AutoSave64K_NoFlush)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A tick while the note is clean: the check for another writer, which
// reads the note's bytes from the disk (another version may have the same
// size and time) and finds it unchanged.
void BM_IdleTick64K(benchmark::State& bench) {
  auto system = MakePlatformSystem();
  FakeSystem clock(u'/');
  FakeToolkit toolkit(clock);
  ProgramState state(toolkit, *system);
  BuildMainWindow(state, 0, 0, 800, 600);
  const std::string path = ScratchFolder() + "/idle.txt";
  {
    FILE* file = std::fopen(path.c_str(), "wb");
    const std::string bytes = MixedNote(64 * 1024);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  state.notePath = Utf8ToText(path);
  if (LoadNote(state) != LoadResult::Loaded) bench.SkipWithError("the note did not load");
  for (auto _ : bench) {
    AutoSave(state);  // the look runs aside: waited for, as above
    SettleErrands(state, SaveTarget(state), system->MonotonicMilliseconds() + 60'000);
  }
  if (state.marked) bench.SkipWithError("the tick changed the note");
}
BENCHMARK(BM_IdleTick64K)->Unit(benchmark::kMicrosecond);

// The same save on the fake system, in memory: the program's own work
// (the text read, encoded, hashed, the title) without any disk.
void BM_AutoSave64K_Memory(benchmark::State& bench) {
  FakeProgram program;
  program.Start(u"C:\\notes\\bench.txt", MixedNote(64 * 1024));
  for (auto _ : bench) {
    program.state.marked = true;
    AutoSave(program.state);
    if (program.state.marked) bench.SkipWithError("the save failed");
  }
}
BENCHMARK(BM_AutoSave64K_Memory)->Unit(benchmark::kMicrosecond);

void BM_Encode64K(benchmark::State& bench) {
  const Text text = DecodeNoteFile(MixedNote(64 * 1024), Windows1252()).text;
  for (auto _ : bench) benchmark::DoNotOptimize(EncodeNoteFile(text));
}
BENCHMARK(BM_Encode64K)->Unit(benchmark::kMicrosecond);

void BM_Decode64K(benchmark::State& bench) {
  const std::string bytes = MixedNote(64 * 1024);
  for (auto _ : bench) benchmark::DoNotOptimize(DecodeNoteFile(bytes, Windows1252()));
}
BENCHMARK(BM_Decode64K)->Unit(benchmark::kMicrosecond);

// ---- the merge of two writers' versions of a 64 KB note ---------------------

// Ours changes `count` lines of the first half, theirs `count` of the
// second, each line changed with an unchanged one after it.
void BM_MergeLines64K(benchmark::State& bench) {
  const std::string base = MixedNote(64 * 1024);
  const std::vector<std::string_view> lines = SplitLines(base);
  const auto half = static_cast<int>(lines.size() / 2);
  const auto count = static_cast<int>(bench.range(0));
  const int step = std::max(2, half / count);
  std::string ours, theirs;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    const bool changed = i % step == 0 && (i % half) / step < count;
    ours += changed && i < half ? "ours changed this line\n" : std::string(lines[static_cast<std::size_t>(i)]);
    theirs += changed && i >= half ? "theirs changed this line\n" : std::string(lines[static_cast<std::size_t>(i)]);
  }
  for (auto _ : bench) {
    const LineMerge merge = MergeLines(base, ours, theirs);
    if (!merge.clean) bench.SkipWithError("not merged");
    benchmark::DoNotOptimize(merge);
  }
}
BENCHMARK(BM_MergeLines64K)->Arg(4)->Arg(64)->Arg(230)->Unit(benchmark::kMillisecond);

// The slowest case: the other side wrote every line anew, just inside the
// bound of changed lines, and the merge is a conflict.
void BM_MergeLines64K_AllRewritten(benchmark::State& bench) {
  const std::string base = MixedNote(64 * 1024);
  std::string ours = "ours changed this line\n" + base, theirs;
  for (const std::string_view line : SplitLines(base)) theirs += "theirs: " + std::string(line);
  for (auto _ : bench) benchmark::DoNotOptimize(MergeLines(base, ours, theirs));
}
BENCHMARK(BM_MergeLines64K_AllRewritten)->Unit(benchmark::kMillisecond);

// ---- the digit highlighter over a screen of digits ------------------------------

// A canvas that takes the drawing and draws nothing: the walk alone.
class NullCanvas final : public PaintCanvas {
 public:
  void Open(const Rect&, int) override {}
  Rect Repainted() override { return {0, 0, 1 << 20, 1 << 20}; }
  void SetTextColour(Colour colour) override { benchmark::DoNotOptimize(colour); }
  void DrawRun(TextView characters, const Rect& area) override {
    benchmark::DoNotOptimize(characters);
    benchmark::DoNotOptimize(area);
    drawn += static_cast<long>(characters.size());
  }
  bool DrawInPlace(int first, int count) override {
    benchmark::DoNotOptimize(first);
    drawn += count;
    return true;
  }
  long drawn = 0;
};

// The 15 KB note of digits (lines of 120, wider and taller than a full-HD
// screen) in a window asked for at that size (Qt's off-screen platform
// makes it smaller): as a .orv note the highlighter paints its digits; as
// a .txt one it is off.
struct DigitScreen {
  explicit DigitScreen(const char16_t* name = u"C:\\notes\\digits.orv") : program(machine.system, 1920, 1080) {
    machine.system.AddFile(name, DigitNote(15 * 1024));
    program.Load(name);
    // What the program does once a note is shown: a .orv note gets the
    // highlighter. (Without it no digit was ever coloured here.)
    FollowHighlightRule(program.state);
    QApplication::processEvents();
  }
  FakeMachine machine;
  QtProgram program;
};

// PaintDigits on Qt's editor: which characters are visible, where each is.
void BM_HighlighterWalk_Qt(benchmark::State& bench) {
  DigitScreen screen;
  NullCanvas canvas;
  for (auto _ : bench) PaintDigits(screen.program.state, canvas);
  bench.counters["digits"] = static_cast<double>(canvas.drawn) / static_cast<double>(bench.iterations());
}
BENCHMARK(BM_HighlighterWalk_Qt)->Unit(benchmark::kMillisecond);

// Pixels of the picture in the digit colour: the highlighter's own (the
// editor draws its text in another colour).
long DigitColouredPixels(const QImage& image, Colour digit) {
  const QRgb wanted = qRgb(static_cast<int>(digit & 0xFF), static_cast<int>((digit >> 8) & 0xFF),
                           static_cast<int>((digit >> 16) & 0xFF));
  long count = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) count += (line[x] & 0xFFFFFF) == (wanted & 0xFFFFFF);
  }
  return count;
}

// The editor's whole paint of the note into an off-screen image, the same
// text as a .orv note and as a .txt one: the difference is the
// highlighter's cost. Each run checks once that the highlighter coloured
// the digits, or did not.
void HighlighterPaint(benchmark::State& bench, const char16_t* name) {
  DigitScreen screen(name);
  QPlainTextEdit* editor = screen.program.Editor();
  if (!editor) {
    bench.SkipWithError("no editor");
    return;
  }
  QWidget* viewport = editor->viewport();
  QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : bench) {
    viewport->render(&image);
    benchmark::DoNotOptimize(image.constBits());
  }
  const long coloured = DigitColouredPixels(image, screen.program.state.digitColour);
  bench.counters["coloured pixels"] = static_cast<double>(coloured);
  if ((coloured > 0) != screen.program.state.highlighterOn) bench.SkipWithError("the digits' colour is not as the note's kind");
  bench.counters["width"] = viewport->width();
  bench.counters["height"] = viewport->height();
  if (const char* save = std::getenv("ORVEL_BENCH_SHOT")) {
    image.save(QString::fromUtf8(save) + (screen.program.state.highlighterOn ? "-on.png" : "-off.png"));
  }
}
void BM_Paint_Qt_Highlighter(benchmark::State& bench) { HighlighterPaint(bench, u"C:\\notes\\digits.orv"); }
void BM_Paint_Qt_Plain(benchmark::State& bench) { HighlighterPaint(bench, u"C:\\notes\\digits.txt"); }
BENCHMARK(BM_Paint_Qt_Highlighter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint_Qt_Plain)->Unit(benchmark::kMillisecond);

// ---- find, settings --------------------------------------------------------------

// What FindNext counts with: the note and the search text in lower case (the
// POSIX system's), then the matches.
void BM_FindCount64K(benchmark::State& bench) {
  auto system = MakePlatformSystem();
  const Text note = DecodeNoteFile(MixedNote(64 * 1024), Windows1252()).text;
  const Text search = u"Note";
  int count = 0;
  for (auto _ : bench) {
    count = CountMatches(system->LowerCase(note), system->LowerCase(search));
    benchmark::DoNotOptimize(count);
  }
  bench.counters["matches"] = count;
}
BENCHMARK(BM_FindCount64K)->Unit(benchmark::kMicrosecond);

// The settings file as the program leaves it.
const char kSettingsFile[] =
    "\xEF\xBB\xBF\r\n"
    "[Orvel]\r\n"
    "; position and size of the main window\r\n"
    "x=120\r\ny=80\r\nw=900\r\nh=640\r\n"
    "f=/home/user/Documents/Orvel_data/note_20180307_140509.orv\r\n"
    "theme=dark\r\n";

void BM_SettingsParse(benchmark::State& bench) {
  for (auto _ : bench) benchmark::DoNotOptimize(ParseSettings(kSettingsFile));
}
BENCHMARK(BM_SettingsParse);

void BM_SettingsFormat(benchmark::State& bench) {
  const ParsedSettings parsed = ParseSettings(kSettingsFile);
  for (auto _ : bench) benchmark::DoNotOptimize(FormatSettings(parsed.entries, parsed.withMark));
}
BENCHMARK(BM_SettingsFormat);

}  // namespace
}  // namespace orvel

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The off-screen platform says so at every window it cannot raise.
  static const QtMessageHandler standard = qInstallMessageHandler(nullptr);
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.contains(QStringLiteral("does not support raise"))) standard(type, context, message);
  });
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
