// The program's name as the user sees it: in the title, the help box, and
// the names of the folders it keeps its files in ("Orvel_data").
#pragma once

namespace orvel {

inline constexpr char16_t kAppTitle[] = u"Orvel";

}  // namespace orvel
