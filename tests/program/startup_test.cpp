#include "harness.h"
#include "ui/main_window.h"

namespace orvel {
namespace {

// On a screen of higher resolution the default size grows with it; the
// default place stays where the screen has room for it (a screen of that
// resolution has the pixels). What was stored is taken as it is.
TEST(StartUp, TheDefaultSizeIsScaledToTheScreensResolution) {
  const struct {
    int dpi;
    std::string settings;
    WindowGeometry geometry;
  } cases[] = {
      {96, "", {685, 500, 650, 180}},
      {120, "", {685, 500, 813, 225}},
      {144, "", {685, 500, 975, 270}},
      {192, "", {685, 500, 1300, 360}},
      {144, "\xEF\xBB\xBF\r\nx = 10\r\ny = 20\r\nw = 700\r\nh = 300\r\n", {10, 20, 700, 300}},
  };
  for (const auto& c : cases) {
    Harness h;
    if (!c.settings.empty()) h.Put(kSettingsPath, c.settings);
    h.toolkit.SetScreenDpi(c.dpi);
    h.toolkit.SetWorkAreas({{0, 0, 1920 * c.dpi / 96, 1040 * c.dpi / 96}});
    h.Start();
    EXPECT_EQ(h.toolkit.Geometry(kMainWindow), c.geometry) << c.dpi;
  }
}

// A window comes up whole on the screen it opens on: the one that holds
// most of it, or where none does (a screen that is gone) the nearest, as
// near its place as it fits, shrunk only where it is larger than that
// screen. The fake's frame is a caption 20 pixels high over the inner
// area; its primary screen is 1280 by 1024.
TEST(StartUp, TheWindowAlwaysComesUpOnAScreen) {
  const Rect primary{0, 0, 1280, 1024};
  const Rect left{-1920, 0, 0, 1080};
  const Rect right{1280, 0, 2560, 1024};
  const struct {
    const char* name;
    std::vector<Rect> screens;
    WindowGeometry stored, shown;
  } cases[] = {
      {"on the primary screen", {primary}, {100, 100, 650, 180}, {100, 100, 650, 180}},
      {"on a screen to the left that is there", {primary, left}, {-1500, 200, 650, 180}, {-1500, 200, 650, 180}},
      {"on a screen to the left that is gone", {primary}, {-1500, 200, 650, 180}, {0, 200, 650, 180}},
      {"on a screen to the right that is gone", {primary}, {2000, 300, 650, 180}, {630, 300, 650, 180}},
      {"far off, the nearer of two screens", {primary, right}, {3000, 100, 650, 180}, {1910, 100, 650, 180}},
      {"partly off the right edge", {primary}, {1180, 100, 650, 180}, {630, 100, 650, 180}},
      {"mostly on the left of two screens", {left, primary}, {-400, 100, 650, 180}, {-650, 100, 650, 180}},
      {"mostly on the right of two screens", {primary, left}, {-200, 100, 650, 180}, {0, 100, 650, 180}},
      {"a few pixels in the corner", {primary}, {1270, 1015, 650, 180}, {630, 824, 650, 180}},
      {"half the caption above the top", {primary}, {40, -10, 650, 180}, {40, 0, 650, 180}},
      {"most of the caption above the top", {primary}, {40, -11, 650, 180}, {40, 0, 650, 180}},
      {"under a taskbar", {{0, 0, 1280, 984}}, {40, 990, 650, 180}, {40, 784, 650, 180}},
      {"larger than any screen, off every one", {primary}, {5000, 5000, 3000, 2000}, {0, 0, 1280, 1004}},
      {"larger than the screen it is on", {primary}, {0, 0, 3000, 2000}, {0, 0, 1280, 1004}},
      {"the default place on a screen half the size", {{0, 0, 960, 540}}, {685, 500, 650, 180}, {310, 340, 650, 180}},
      {"no screen known", {}, {5000, 5000, 650, 180}, {5000, 5000, 650, 180}},
  };
  for (const auto& c : cases) {
    Harness h;
    h.system.AddFolder(kDataFolder);
    h.Put(kSettingsPath, std::string(kMark) + "x = " + std::to_string(c.stored.x) + "\r\ny = " +
                             std::to_string(c.stored.y) + "\r\nw = " + std::to_string(c.stored.innerWidth) +
                             "\r\nh = " + std::to_string(c.stored.innerHeight) + "\r\n");
    h.toolkit.SetWorkAreas(c.screens);
    h.Start();
    EXPECT_EQ(h.toolkit.Geometry(kMainWindow), c.shown) << c.name;
    const auto* editor = h.toolkit.FindControl(kMainWindow, kEditor);
    EXPECT_EQ(std::pair(editor->width, editor->height), std::pair(c.shown.innerWidth, c.shown.innerHeight))
        << c.name;
  }
}

// A second screen comes and goes between runs: the window put on it stays
// there while it is there; the start after it is gone brings the window
// onto the primary screen, and that place is what the next run keeps, the
// second screen back or not.
TEST(StartUp, AWindowFollowsItsScreensFromRunToRun) {
  const Rect primary{0, 0, 1280, 1024};
  const Rect second{1280, 0, 2560, 1024};
  const struct {
    std::vector<Rect> screens;
    std::vector<Text> parameters;
    WindowGeometry shown;
  } runs[] = {
      {{primary, second}, {u"C:\\notes\\n.txt", u"1500", u"100", u"400", u"300"}, {1500, 100, 400, 300}},
      {{primary, second}, {}, {1500, 100, 400, 300}},
      {{primary}, {}, {880, 100, 400, 300}},
      {{primary, second}, {}, {880, 100, 400, 300}},
  };
  std::string settings;
  int run = 0;
  for (const auto& r : runs) {
    Harness h;
    h.system.AddFolder(kDataFolder);
    if (!settings.empty()) h.Put(kSettingsPath, settings);
    h.toolkit.SetWorkAreas(r.screens);
    h.Start(r.parameters);
    EXPECT_EQ(h.toolkit.Geometry(kMainWindow), r.shown) << "run " << run;
    h.Close();
    settings = h.Settings();
    ++run;
  }
}

// The place given on the command line is kept on a screen the same way.
TEST(StartUp, APlaceFromTheCommandLineIsBroughtOntoTheScreenToo) {
  Harness h;
  h.Start(TokenizeCommandLine(u"orvel.exe C:\\notes\\n.txt 9000 -9000 400 300"));
  EXPECT_EQ(h.toolkit.Geometry(kMainWindow), (WindowGeometry{1520, 0, 400, 300}));
}

// Where the window system places windows itself and does not say where
// (Wayland), the asked place is not corrected, and at the end the stored
// place stays as it was; the size is stored as always.
TEST(StartUp, WhereNoPlaceIsKnownTheStoredPlaceStays) {
  Harness h;
  h.system.AddFolder(kDataFolder);
  h.Put(kSettingsPath, std::string(kMark) + "x = 5000\r\ny = 22\r\nw = 333\r\nh = 444\r\n");
  h.toolkit.SetPlacesKnown(false);
  h.Start({u"C:\\notes\\a.txt"});
  EXPECT_EQ(h.toolkit.Geometry(kMainWindow), (WindowGeometry{5000, 22, 333, 444}));
  h.toolkit.ResizeByUser(kMainWindow, 700, 300);
  h.Close();
  EXPECT_EQ(h.Settings(), std::string(kMark) +
                              "x = 5000\r\ny = 22\r\nw = 700\r\nh = 300\r\nr = 1\r\nf = C:\\notes\\a.txt\r\nt = bright\r\n");
}

TEST(StartUp, FirstStartMakesANewNoteAndRemembersItAtTheEnd) {
  Harness h;
  h.Start();
  EXPECT_EQ(h.state.notePath, kFirstNote);
  EXPECT_EQ(h.File(kFirstNote), "");  // the note exists at once
  EXPECT_EQ(h.toolkit.Geometry(kMainWindow), (WindowGeometry{685, 500, 650, 180}));
  EXPECT_EQ(h.Title(), u"Orvel - note_20180307_140509.orv [0 ch] ");
  EXPECT_TRUE(h.toolkit.Boxes().empty());
  const auto* window = h.toolkit.FindWindowRecord(kMainWindow);
  EXPECT_EQ(window->focusedControl, kEditor);
  EXPECT_EQ(window->asked.title, u"-");
  EXPECT_EQ(window->asked.style, WindowStyle::Overlapped);
  const auto* editor = h.toolkit.FindControl(kMainWindow, kEditor);
  EXPECT_EQ(editor->width, 650);
  EXPECT_EQ(editor->height, 180);
  EXPECT_TRUE(editor->plainText);
  EXPECT_TRUE(editor->acceptsDrops);
  EXPECT_EQ(editor->font, kNoteFont);
  EXPECT_EQ(h.toolkit.Fonts().at(kNoteFont), (std::pair<Text, int>{u"FixedSys", 14}));
  const auto* find = h.toolkit.FindWindowRecord(kFindWindow);
  ASSERT_NE(find, nullptr);
  EXPECT_FALSE(find->visible);
  EXPECT_TRUE(find->topmost);
  EXPECT_EQ(h.Settings(), "<no file>");  // nothing reaches the disk before the end
  // Nothing was rescued: the private folder for rescue copies is not made.
  EXPECT_EQ(h.system.Inspect(u"C:\\Users\\u\\AppData\\Local\\Orvel").kind, PathKind::Missing);

  EXPECT_EQ(h.Close(), 0);
  EXPECT_TRUE(h.toolkit.Released());
  EXPECT_EQ(h.Settings(), std::string(kMark) +
                              "r = 1\r\n"
                              "f = C:\\Tools\\Orvel_data\\note_20180307_140509.orv\r\n"
                              "x = 685\r\ny = 500\r\nw = 650\r\nh = 180\r\nt = bright\r\n");
}

TEST(StartUp, ParametersAndSettingsDecideTheNoteAndTheGeometry) {
  const std::string stored = std::string(kMark) +
                             "r = 41\r\nf = C:\\notes\\last.txt\r\nx = 11\r\ny = 22\r\nw = 333\r\nh = 444\r\n";
  const struct {
    const char* name;
    std::string settings;
    const char16_t* commandLine;
    const char16_t* notePath;
    WindowGeometry geometry;
  } cases[] = {
      {"stored note and geometry", stored, u"orvel.exe", u"C:\\notes\\last.txt", {11, 22, 333, 444}},
      {"a parameter wins over the stored note", stored, u"orvel.exe C:\\notes\\other.txt",
       u"C:\\notes\\other.txt", {11, 22, 333, 444}},
      {"note and 0: geometry from the settings", stored, u"orvel.exe C:\\notes\\n.txt 0",
       u"C:\\notes\\n.txt", {11, 22, 333, 444}},
      {"note and 10: x only", stored, u"orvel.exe C:\\notes\\n.txt 10", u"C:\\notes\\n.txt", {10, 22, 333, 444}},
      {"all four, in number text; sizes made usable", stored, u"orvel.exe n.txt $20 %101 12px -7",
       u"C:\\Users\\u\\n.txt", {32, 5, 240, 180}},
      {"no settings: defaults", "", u"orvel.exe C:\\notes\\n.txt 10", u"C:\\notes\\n.txt", {10, 500, 650, 180}},
      {"quoted path with spaces", stored, u"orvel.exe \"C:\\notes\\my note.txt\" 10",
       u"C:\\notes\\my note.txt", {10, 22, 333, 444}},
      {"stored path shorter than 3 characters", std::string(kMark) + "f = ab\r\n", u"orvel.exe",
       u"C:\\Tools\\Orvel_data\\note_20180307_140509.orv", {685, 500, 650, 180}},
      {"stored 0 is used as it is; 3 pixels above the screen come down", std::string(kMark) + "x = 0\r\ny = -3\r\n",
       u"orvel.exe n.txt", u"C:\\Users\\u\\n.txt", {0, 0, 650, 180}},
  };
  for (const auto& c : cases) {
    Harness h;
    h.system.AddFolder(kDataFolder);
    if (!c.settings.empty()) h.Put(kSettingsPath, c.settings);
    h.Start(TokenizeCommandLine(c.commandLine));
    EXPECT_EQ(h.state.notePath, c.notePath) << c.name;
    EXPECT_EQ(h.toolkit.Geometry(kMainWindow), c.geometry) << c.name;
  }
}

// A size too small to see or to use never opens the window, from the
// command line or the settings, and is never remembered: no size at all
// gives the default, a tiny one the smallest usable size.
TEST(StartUp, AWindowTooSmallToUseIsNeitherOpenedNorRemembered) {
  const struct {
    const char* name;
    std::string settings;
    const char16_t* commandLine;
    int width, height;
  } cases[] = {
      {"negative sizes on the command line", "", u"orvel.exe n.txt 300 300 -100 -100", 650, 180},
      {"a pixel on the command line", "", u"orvel.exe n.txt 300 300 1 1", 240, 72},
      {"stored 0", "w = 0\r\nh = 0\r\n", u"orvel.exe n.txt", 650, 180},
      {"stored words", "w = abc\r\nh = x\r\n", u"orvel.exe n.txt", 650, 180},
      {"stored beyond any screen", "w = 99999999999\r\nh = 99999999999\r\n", u"orvel.exe n.txt", 650, 180},
      {"stored tiny", "w = 5\r\nh = 9\r\n", u"orvel.exe n.txt", 240, 72},
      {"stored just usable", "w = 240\r\nh = 72\r\n", u"orvel.exe n.txt", 240, 72},
  };
  for (const auto& c : cases) {
    Harness h;
    h.system.AddFolder(kDataFolder);
    h.Put(kSettingsPath, std::string(kMark) + c.settings);
    h.Start(TokenizeCommandLine(c.commandLine));
    const WindowGeometry opened = h.toolkit.Geometry(kMainWindow);
    EXPECT_EQ(opened.innerWidth, c.width) << c.name;
    EXPECT_EQ(opened.innerHeight, c.height) << c.name;
  }
  // Made tiny by the user: the next start opens at the smallest usable
  // size, at this screen's resolution.
  Harness h;
  h.toolkit.SetScreenDpi(144);
  h.Start();
  h.toolkit.ResizeByUser(kMainWindow, 3, 2);
  h.Close();
  EXPECT_NE(h.Settings().find("w = 360\r\nh = 108\r\n"), std::string::npos) << h.Settings();
}

// A note named by a relative path is remembered by its full path, so that
// a start from another folder finds it again.
TEST(StartUp, ANoteNamedByARelativePathIsFoundAgainFromAnotherFolder) {
  const struct {
    const char* name;
    const char16_t* currentFolder;
    const char16_t* parameter;
    const char16_t* note;
  } cases[] = {
      {"a name", u"C:\\notes", u"todo.txt", u"C:\\notes\\todo.txt"},
      {"dot", u"C:\\notes", u".\\todo.txt", u"C:\\notes\\todo.txt"},
      {"dot dot", u"C:\\notes\\sub", u"..\\sub\\..\\todo.txt", u"C:\\notes\\todo.txt"},
      {"the current drive, without a folder", u"C:\\notes", u"C:todo.txt", u"C:\\notes\\todo.txt"},
      {"another drive, from its own current folder", u"C:\\Users\\u", u"D:todo.txt", u"D:\\lists\\todo.txt"},
      {"from the current drive's root", u"C:\\Users\\u", u"\\notes\\todo.txt", u"C:\\notes\\todo.txt"},
      {"a name like a toolkit's option", u"C:\\notes", u"-style", u"C:\\notes\\-style"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.system.AddFolder(u"C:\\notes\\sub");
    h.system.AddFolder(u"D:\\lists");
    h.system.SetDriveFolder(u'D', u"D:\\lists");
    h.system.SetCurrentFolder(c.currentFolder);
    h.Put(c.note, "words");
    h.Start({c.parameter});
    EXPECT_EQ(h.state.notePath, c.note) << c.name;
    EXPECT_EQ(h.EditorText(), u"words") << c.name;
    h.Close();
    EXPECT_NE(h.Settings().find("f = " + TextToUtf8(c.note) + "\r\n"), std::string::npos) << c.name;
    h.system.SetCurrentFolder(u"C:\\Windows");
    NextRun next(h.system);
    EXPECT_EQ(next.state.shownPath, c.note) << c.name;
    EXPECT_EQ(next.toolkit.EditorText(), u"words") << c.name;
  }
}

// The remembered note's drive is not there: a new note is shown, but the
// remembered one stays remembered until the user writes in the new one,
// and comes back with its drive.
TEST(StartUp, ARememberedNoteThatCannotBeOpenedIsKeptUntilTheNewNoteIsChanged) {
  const Text remembered = u"E:\\notes\\plan.txt";
  const struct {
    const char* name;
    std::vector<Text> parameters;
    void (*act)(Harness&);
    Text stored;  // "f" after the close
  } cases[] = {
      {"nothing typed", {}, [](Harness&) {}, remembered},
      {"typed into", {}, [](Harness& h) { h.toolkit.Type(u"x"); }, kFirstNote},
      {"a tick inserted", {}, [](Harness& h) { h.toolkit.PressKey(kCtrlKey | 'K'); }, kFirstNote},
      {"another note opened",
       {},
       [](Harness& h) { h.toolkit.DropFiles({u"C:\\notes\\other.txt"}); },
       u"C:\\notes\\other.txt"},
      {"a note named on the command line that cannot be opened either", {u"F:\\x.txt"}, [](Harness&) {}, remembered},
  };
  for (const auto& c : cases) {
    Harness h;
    h.system.AddFolder(kDataFolder);
    h.Put(kSettingsPath, std::string(kMark) + "f = " + TextToUtf8(remembered) + "\r\n");
    h.Put(u"C:\\notes\\other.txt", "other");
    h.Start(c.parameters);
    EXPECT_EQ(h.state.shownPath, kFirstNote) << c.name;
    EXPECT_TRUE(h.toolkit.Boxes().empty()) << c.name;
    c.act(h);
    h.Close();
    EXPECT_NE(h.Settings().find("f = " + TextToUtf8(c.stored) + "\r\n"), std::string::npos) << c.name;
    if (c.stored != remembered) continue;
    // The drive is back.
    h.system.AddFolder(u"E:\\notes");
    h.Put(remembered, "the plan");
    NextRun next(h.system);
    EXPECT_EQ(next.state.shownPath, remembered) << c.name;
    EXPECT_EQ(next.toolkit.EditorText(), u"the plan") << c.name;
  }
}

TEST(StartUp, EveryStartCountsItselfEvenWhenNothingElseChanges) {
  Harness h;
  h.system.AddFolder(kDataFolder);
  h.Put(kSettingsPath, std::string(kMark) + "r = 41\r\n");
  h.Start({u"C:\\notes\\a.txt"});
  h.Close();
  EXPECT_NE(h.Settings().find("r = 42\r\n"), std::string::npos);
}

TEST(StartUp, TheStoredThemeShowsAndOnlyBrightStaysBright) {
  const struct {
    const char* stored;  // nullptr: no key
    const char16_t* shown;
  } cases[] = {{nullptr, u"bright"}, {"bright", u"bright"}, {"dark", u"dark"},
               {"Bright", u"dark"},  {"", u"dark"},         {"blue", u"dark"}};
  for (const auto& c : cases) {
    Harness h;
    h.system.AddFolder(kDataFolder);
    if (c.stored) h.Put(kSettingsPath, std::string("t = ") + c.stored + "\r\n");
    h.Start();
    const Theme& theme = h.state.themeName == u"bright" ? kBrightTheme : kDarkTheme;
    EXPECT_EQ(h.state.themeName, c.shown) << (c.stored ? c.stored : "(none)");
    const auto* editor = h.toolkit.FindControl(kMainWindow, kEditor);
    EXPECT_EQ(editor->background, theme.background);
    EXPECT_EQ(editor->textColour, theme.text);
    EXPECT_EQ(h.state.digitColour, theme.digits);
  }
}

TEST(Themes, ToggleSwitchesEveryColourAndBackAgain) {
  Harness h;
  h.Start();
  const auto* editor = h.toolkit.FindControl(kMainWindow, kEditor);
  ToggleTheme(h.state);
  EXPECT_EQ(h.state.themeName, u"dark");
  EXPECT_EQ(editor->background, 0x4A4540u);
  EXPECT_EQ(editor->textColour, 0xFEFEFEu);
  EXPECT_EQ(h.state.digitColour, 0xCCAA77u);
  ToggleTheme(h.state);
  EXPECT_EQ(editor->background, 0xFEFEFEu);
  EXPECT_EQ(editor->textColour, 0x010101u);
  EXPECT_EQ(h.state.digitColour, 0x5020F0u);
}

TEST(ShutDown, StoresGeometryAndThemeUnlessMaximised) {
  const struct {
    const char* name;
    void (*arrange)(Harness&);
    const char* expected;  // the keys after r and f
  } cases[] = {
      {"normal, moved by the user",
       [](Harness& h) { h.toolkit.ResizeByUser(kMainWindow, 700, 300); },
       "x = 685\r\ny = 500\r\nw = 700\r\nh = 300\r\nt = dark\r\n"},
      {"maximised: only r and f", [](Harness& h) { h.toolkit.Maximise(kMainWindow); }, ""},
      {"minimised: where it stands when restored",
       [](Harness& h) {
         h.toolkit.ResizeByUser(kMainWindow, 640, 200);
         h.toolkit.Minimise(kMainWindow);
       },
       "x = 685\r\ny = 500\r\nw = 640\r\nh = 200\r\nt = dark\r\n"},
  };
  for (const auto& c : cases) {
    Harness h;
    h.Start();
    ToggleTheme(h.state);
    c.arrange(h);
    EXPECT_EQ(h.Close(), 0);
    EXPECT_EQ(h.Settings(), std::string(kMark) + "r = 1\r\nf = " + TextToUtf8(kFirstNote) + "\r\n" + c.expected)
        << c.name;
  }
}

// The session's end (or a termination signal) closes nothing and asks
// nothing, but the next start finds what a close would have left: the note
// on disk, the note remembered, the window and the theme.
TEST(ShutDown, TheSessionsEndRemembersWhatACloseWould) {
  Harness h;
  h.Start({u"C:\\notes\\a.txt"});
  h.toolkit.ResizeByUser(kMainWindow, 700, 300);
  ToggleTheme(h.state);
  h.toolkit.Type(u"last words");
  h.toolkit.EndSession();
  EXPECT_EQ(h.File(u"C:\\notes\\a.txt"), "last words");
  EXPECT_EQ(h.Settings(), std::string(kMark) + "r = 1\r\nf = C:\\notes\\a.txt\r\n"
                                               "x = 685\r\ny = 500\r\nw = 700\r\nh = 300\r\nt = dark\r\n");
  NextRun next(h.system);
  EXPECT_EQ(next.state.notePath, u"C:\\notes\\a.txt");
  EXPECT_EQ(next.toolkit.Geometry(kMainWindow), (WindowGeometry{685, 500, 700, 300}));
  EXPECT_EQ(next.state.themeName, u"dark");
}

TEST(ShutDown, AMaximisedCloseKeepsTheStoredValues) {
  Harness h;
  h.system.AddFolder(kDataFolder);
  h.Put(kSettingsPath, std::string(kMark) + "x = 1\r\ny = 2\r\nw = 300\r\nh = 100\r\nt = bright\r\n");
  h.Start({u"C:\\notes\\a.txt"});
  ToggleTheme(h.state);
  h.toolkit.Maximise(kMainWindow);
  h.Close();
  EXPECT_EQ(h.Settings(), std::string(kMark) +
                              "x = 1\r\ny = 2\r\nw = 300\r\nh = 100\r\nt = bright\r\nr = 1\r\nf = C:\\notes\\a.txt\r\n");
}

TEST(StartUp, AMissingDataFolderShowsTheHelpBoxAndNothingIsRemembered) {
  Harness h;
  h.system.RefuseFolderCreation(true);
  h.Start();
  ASSERT_EQ(h.toolkit.Boxes().size(), 1u);
  EXPECT_EQ(h.toolkit.Boxes()[0].caption, u"Orvel 1.035");
  EXPECT_EQ(h.toolkit.Boxes()[0].icon, BoxIcon::Information);
  // The help box comes after the layout has settled and the handlers exist.
  EXPECT_EQ(h.toolkit.Boxes()[0].disabledWindows, std::vector<int>{kMainWindow});
  h.toolkit.Type(u"lost");
  h.Tick();
  EXPECT_TRUE(h.state.marked);  // nowhere to write it
  h.Close();
  EXPECT_EQ(h.Settings(), "<no file>");
}

// Where the notes of each kind of copy go, seen as the user sees it: the
// first note is made there, shown under its name, and what is typed is
// saved in it.
TEST(StartUp, EveryKindOfCopyStartsOnANoteItCanSave) {
  const Text documents = u"C:\\Users\\u\\Documents\\Orvel_data\\";
  const Text roaming = u"C:\\Users\\u\\AppData\\Roaming\\Orvel_data\\";
  const struct {
    const char* name;
    void (*arrange)(FakeSystem&);
    Text dataFolder;
  } cases[] = {
      {"a portable copy", [](FakeSystem&) {}, kDataFolder},
      {"an installed copy that may write beside itself",
       [](FakeSystem& s) { s.AddFile(u"C:\\Tools\\Orvel.installed", ""); }, documents},
      {"an installed copy beside an administrator's data folder",
       [](FakeSystem& s) {
         s.AddFile(u"C:\\Tools\\Orvel.installed", "");
         s.AddFolder(kDataFolder);
       },
       documents},
      {"a portable copy whose data folder takes nothing",
       [](FakeSystem& s) {
         s.AddFolder(kDataFolder);
         s.SetReadOnly(kDataFolder, true);
       },
       documents},
      {"a copy with no documents folder",
       [](FakeSystem& s) {
         s.SetProgramPath(u"C:\\Tools_np\\Orvel.exe");
         s.SetDocumentsFolder(std::nullopt);
         s.SetUserDataFolder(u"C:\\Users\\u\\AppData\\Roaming");
       },
       roaming},
  };
  for (const auto& c : cases) {
    Harness h;
    c.arrange(h.system);
    h.Start();
    const Text note = c.dataFolder + u"note_20180307_140509.orv";
    EXPECT_EQ(h.state.dataFolder, c.dataFolder) << c.name;
    EXPECT_EQ(h.state.shownPath, note) << c.name;
    EXPECT_EQ(h.Title(), u"Orvel - note_20180307_140509.orv [0 ch] ") << c.name;
    EXPECT_TRUE(h.toolkit.Boxes().empty()) << c.name;
    h.toolkit.Type(u"kept");
    h.Tick();
    EXPECT_EQ(h.File(note), "kept") << c.name;
    h.Close();
    EXPECT_NE(h.File(c.dataFolder + u"Orvel.ini").find("f = " + TextToUtf8(note)), std::string::npos) << c.name;
  }
}

// A data folder that was there but cannot be written (made by an
// administrator, on a write-protected stick): the user goes on where it
// left off (its note, its theme), the changes are rescued and shown at the
// next start, the settings go to the documents folder, and nothing in the
// old folder changes.
TEST(StartUp, WhatAnUnwritableDataFolderHoldsStaysInReach) {
  Harness h;
  const Text old = kDataFolder + u"old.orv";
  const std::string oldSettings = std::string(kMark) + "f = " + TextToUtf8(old) + "\r\nt = dark\r\n";
  h.system.AddFolder(kDataFolder);
  h.Put(kSettingsPath, oldSettings);
  h.Put(old, "old words");
  for (const Text& path : {old, kSettingsPath, kDataFolder}) h.system.SetReadOnly(path, true);
  h.Start();
  const Text documents = u"C:\\Users\\u\\Documents\\Orvel_data\\";
  EXPECT_EQ(h.state.dataFolder, documents);
  EXPECT_EQ(h.EditorText(), u"old words");
  EXPECT_EQ(h.Title(), u"Orvel - old.orv [9 ch] ");
  EXPECT_EQ(h.state.themeName, u"dark");
  h.Settle();
  h.toolkit.Type(u"new ");
  h.Tick();
  EXPECT_EQ(h.Title(), u"Orvel - old.orv* [13 ch] ");
  h.Close();
  const Text copy = documents + u"old (not saved 2018-03-07 14-05-09).orv";
  EXPECT_EQ(h.File(copy), "new old words");
  const std::string settings = h.File(documents + u"Orvel.ini");
  EXPECT_NE(settings.find("f = " + TextToUtf8(copy) + "\r\n"), std::string::npos);
  EXPECT_NE(settings.find("t = dark\r\n"), std::string::npos);
  EXPECT_EQ(h.File(old), "old words");
  EXPECT_EQ(h.Settings(), oldSettings);

  NextRun next(h.system);
  EXPECT_EQ(next.state.shownPath, copy);
  EXPECT_EQ(next.toolkit.EditorText(), u"new old words");
}

// An earlier release kept an installed copy's notes beside it when it ran
// with rights. The first start of this one goes on where that left off:
// its note opens and takes what is typed; the settings go to the user's
// documents folder from now on, and the old settings file stays as it was.
TEST(StartUp, AnInstalledCopyGoesOnWhereItsEarlierReleaseLeftOff) {
  Harness h;
  const Text old = kDataFolder + u"old.orv";
  const std::string oldSettings = std::string(kMark) + "f = " + TextToUtf8(old) + "\r\nt = dark\r\n";
  h.system.AddFile(u"C:\\Tools\\Orvel.installed", "");
  h.system.AddFolder(kDataFolder);
  h.Put(kSettingsPath, oldSettings);
  h.Put(old, "old words");
  h.Start();
  const Text documents = u"C:\\Users\\u\\Documents\\Orvel_data\\";
  EXPECT_EQ(h.state.dataFolder, documents);
  EXPECT_EQ(h.Title(), u"Orvel - old.orv [9 ch] ");
  EXPECT_EQ(h.state.themeName, u"dark");
  h.Settle();
  h.toolkit.Type(u"new ");
  h.Tick();
  EXPECT_EQ(h.File(old), "new old words");
  h.Close();
  const std::string settings = h.File(documents + u"Orvel.ini");
  EXPECT_NE(settings.find("f = " + TextToUtf8(old) + "\r\n"), std::string::npos);
  EXPECT_EQ(h.Settings(), oldSettings);
}

TEST(EventLoop, ClosingTheFindWindowOnlyHidesIt) {
  Harness h;
  h.Start();
  h.toolkit.ShowWindow(kFindWindow);
  h.toolkit.Script([&] { h.toolkit.RequestClose(kFindWindow); });
  h.toolkit.Script([&] {
    EXPECT_FALSE(h.toolkit.IsWindowVisible(kFindWindow));
    h.toolkit.ResizeByUser(kFindWindow, 10, 10);  // changes nothing in the main window
    h.toolkit.RequestClose(kMainWindow);
  });
  RunEventLoop(h.state);
  EXPECT_NE(h.toolkit.FindWindowRecord(kFindWindow), nullptr);
  EXPECT_FALSE(h.toolkit.FindWindowRecord(kFindWindow)->closed);
  EXPECT_EQ(h.toolkit.FindControl(kMainWindow, kEditor)->width, 650);
}

TEST(Layout, TheEditorAlwaysFillsTheMainWindow) {
  Harness h;
  h.Start();
  const auto* editor = h.toolkit.FindControl(kMainWindow, kEditor);
  h.toolkit.ResizeByUser(kMainWindow, 800, 400);
  EXPECT_EQ(std::pair(editor->width, editor->height), std::pair(800, 400));
  h.toolkit.Minimise(kMainWindow);
  EXPECT_EQ(std::pair(editor->width, editor->height), std::pair(800, 400));
  h.toolkit.Maximise(kMainWindow);
  EXPECT_EQ(std::pair(editor->width, editor->height),
            std::pair(FakeToolkit::kScreenWidth, FakeToolkit::kScreenHeight));
  h.toolkit.Restore(kMainWindow);
  EXPECT_EQ(std::pair(editor->width, editor->height), std::pair(800, 400));
}

}  // namespace
}  // namespace orvel
