// Qt's key presses as the toolkit's key values: the Windows virtual-key
// code of the key (a letter by its upper-case code) and the modifiers held.
#pragma once

#include "platform/shortcuts.h"

#include <Qt>

class QKeyEvent;
class QString;

namespace orvel::qt {

// 0 for a key that has no virtual-key code (a modifier alone, say).
// A command key (Ctrl or Alt held) that Qt names by a letter of no Latin
// layout is known by its place on the keyboard.
KeyValue KeyValueOf(const QKeyEvent& event);

// The letter key that typed a composed text (an accent and its letter,
// `ḱ` from ´ then K): its upper-case Latin base letter, 0 when it has none.
KeyValue LetterKeyOf(const QString& composed);

// The toolkit's modifier bits of Qt's modifiers.
KeyValue ModifiersOf(Qt::KeyboardModifiers held);

}  // namespace orvel::qt
