// The hash that tells one version of a note's bytes from another.
#pragma once

#include <cstdint>
#include <string_view>

namespace orvel {

// A 64-bit FNV-1a hash of the bytes, continued from `hash` when the bytes
// come in pieces.
inline constexpr std::uint64_t kFreshHash = 0xcbf29ce484222325ULL;
std::uint64_t NoteHash(std::string_view bytes, std::uint64_t hash = kFreshHash);

}  // namespace orvel
