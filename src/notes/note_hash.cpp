#include "notes/note_hash.h"

namespace orvel {

std::uint64_t NoteHash(std::string_view bytes, std::uint64_t hash) {
  for (const unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace orvel
