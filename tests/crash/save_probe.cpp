// Saves a note over and over, alternating two texts of different lengths,
// through the program's own safe write, until it is killed; with
// "settings", writes the settings file over and over instead, its one key
// alternating between two values. The driver kills it at random instants
// and checks that the file always holds one of the two contents whole;
// "finish" first lets the program finish a write a kill cut short, as the
// next load of the note does.
#include <cstdio>
#include <string>

#include "files/safe_replace.h"
#include "settings/settings_store.h"
#include "platform/system.h"

namespace {

std::string Lines(char letter, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(60, letter) + "\r\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: save_probe FILE READY-FILE [settings|finish]\n");
    return 2;
  }
  auto system = orvel::MakePlatformSystem();
  const orvel::Text note = orvel::Utf8ToText(argv[1]);
  if (argc > 3 && std::string(argv[3]) == "finish") {
    orvel::FinishCutShortWrite(*system, note);
    return 0;
  }
  if (argc > 3 && std::string(argv[3]) == "settings") {
    const orvel::Text values[] = {orvel::Text(600, u'a'), orvel::Text(1500, u'b')};
    if (std::FILE* ready = std::fopen(argv[2], "w")) std::fclose(ready);
    for (;;) {
      orvel::SettingsStore store;
      if (!orvel::OpenSettings(store, *system, note)) return 1;
      const bool wasA = orvel::ReadSettingText(store, u"t", u"").starts_with(u'a');
      orvel::WriteSettingText(store, u"t", values[wasA ? 1 : 0]);
      orvel::FlushSettings(store, *system);
    }
  }
  const std::string texts[] = {Lines('a', 60), Lines('b', 150)};
  if (std::FILE* ready = std::fopen(argv[2], "w")) std::fclose(ready);
  for (unsigned long round = 0;; ++round) {
    if (!orvel::ReplaceFileSafely(*system, note, texts[round % 2])) return 1;
  }
}
