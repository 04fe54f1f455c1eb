#include "platform/shortcuts.h"

namespace orvel {

ShortcutTable::ShortcutTable()
    : entries_{{kKeyTab, kFocusNextCommand}, {kShiftKey | kKeyTab, kFocusPreviousCommand}} {}

void ShortcutTable::Add(KeyValue key, int command) {
  for (ShortcutEntry& entry : entries_) {
    if (entry.key == key) {
      entry.command = command;
      return;
    }
  }
  entries_.push_back({key, command});
}

const ShortcutEntry* ShortcutTable::Match(KeyValue key) const {
  for (const ShortcutEntry& entry : entries_) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

bool OfferedToTable(KeyValue key, bool focusInWritableEditor) {
  return !(focusInWritableEditor && key == kKeyTab);
}

int NextFocusPlace(int count, int at, bool backward) {
  if (count <= 0) return -1;
  if (at < 0 || at >= count) return backward ? count - 1 : 0;
  return backward ? (at + count - 1) % count : (at + 1) % count;
}

}  // namespace orvel
