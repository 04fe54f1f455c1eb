// The native Linux program: the Qt toolkit and the POSIX system services
// handed to the program's entry point with the command line's parameters.
#include <QApplication>
#include <vector>

#include "app/command_line.h"
#include "app/orvel.h"
#include "platform/text.h"
#include "platform/qt/toolkit_qt.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  // Every parameter is Orvel's: a note may be called "-style", and
  // "-reverse" is no option here. Qt is given the program's name alone, so
  // that it takes nothing out of the command line; it finds its platform,
  // display and style in the environment (QT_QPA_PLATFORM, DISPLAY or
  // WAYLAND_DISPLAY, QT_STYLE_OVERRIDE), as it does for any program.
  char fallbackName[] = "orvel";
  int qtArgc = 1;
  char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : fallbackName, nullptr};
  QApplication application(qtArgc, qtArgv);
  // The parameters as the shell split them, each one whole (a note path
  // may hold spaces), decoded as the system decodes paths: a file name that
  // is not UTF-8 keeps its bytes and names that file.
  std::vector<orvel::Text> parameters;
  for (int i = 1; i < argc; ++i) parameters.push_back(orvel::NativeBytesToText(argv[i]));
  auto system = orvel::MakePlatformSystem();
  auto toolkit = orvel::MakeQtToolkit();
  // Ends at once where a thread is still stuck on a disk, before the
  // toolkit and the system are destroyed under it.
  const int status = orvel::RunOrvel(*toolkit, *system, orvel::CommandLine(std::move(parameters)));
  return orvel::EndOfProgram(status);
}
