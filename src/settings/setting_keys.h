// What Orvel keeps in its settings file, each key declared once: its name
// in the file, what it holds, and the value read where the file has none.
// The names are the file's format: a file any earlier Orvel wrote reads
// the same, and other lines of the file are left as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"
#include "settings/settings_store.h"

namespace orvel {

// The settings file, in the data folder.
inline constexpr char16_t kSettingsFileName[] = u"Orvel.ini";

struct TextSetting {
  const char16_t* key;
  const char16_t* fallback;  // read where the file has no such key
};

struct NumberSetting {
  const char16_t* key;
  std::int32_t fallback;  // read where the file has no such key
};

// The note shown last, as a full path: the next start opens it. Written
// at every load. A value shorter than kShortestNotePath names no note, and
// the next start makes a new one: so does a first start, whose fallback
// "__" is such a value, and a path stored empty because the file could not
// hold it.
inline constexpr TextSetting kNoteSetting{u"f", u"__"};
inline constexpr std::size_t kShortestNotePath = 3;

inline bool NamesANote(TextView stored) { return stored.size() >= kShortestNotePath; }

// The theme: "bright", or anything else for the dark one. Written at the
// end, unless the window is maximised.
inline constexpr TextSetting kThemeSetting{u"t", u"bright"};

// How many times Orvel started, as decimal text: counted on at every start
// in 64 bits, past what an integer setting holds.
inline constexpr TextSetting kRunsSetting{u"r", u"0"};

// The main window as it was left: its outer left and top edge in screen
// pixels, and its inner width and height. A number on the command line
// comes first; the width's and height's fallbacks are at 96 dpi and grow
// with the screen's resolution. Written at the end, unless the window is
// maximised.
inline constexpr NumberSetting kLeftSetting{u"x", 685};
inline constexpr NumberSetting kTopSetting{u"y", 500};
inline constexpr NumberSetting kWidthSetting{u"w", 650};
inline constexpr NumberSetting kHeightSetting{u"h", 180};

// The setting's value, or its fallback where the file has none.
inline Text ReadSetting(const SettingsStore& store, const TextSetting& setting) {
  return ReadSettingText(store, setting.key, setting.fallback);
}

}  // namespace orvel
