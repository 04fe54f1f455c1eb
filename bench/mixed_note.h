// The notes the benchmarks measure with, the same bytes on every run.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>

namespace orvel::bench {

// Mixed text: words of several lengths, numbers, punctuation, a few letters
// beyond ASCII, lines of varying length. The same bytes on every run.
inline std::string MixedNote(std::size_t bytes) {
  static const char* const kWords[] = {"the",   "note",  "editor", "saves",  "every", "change", "a",
                                       "moment", "later", "window", "text",   "line",  "of",     "and",
                                       "große",  "café",  "naïve",  "(draft)", "to-do:", "done,", "see"};
  std::string out;
  unsigned state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
  };
  std::size_t line = 0;
  while (out.size() < bytes) {
    std::string word = next() % 7 == 0 ? std::to_string(next() % 10000) : kWords[next() % std::size(kWords)];
    if (line + word.size() > 40 + next() % 60) {
      out += '\n';
      line = 0;
    } else if (line > 0) {
      out += ' ';
      ++line;
    }
    out += word;
    line += word.size();
  }
  out.resize(bytes);
  // Never cut a character of several bytes in two.
  while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0x80)) out.pop_back();
  return out;
}

// Lines of 120 digits: a screen of any size is full of them. The note of
// digits that the highlighter's costs are measured on.
inline std::string DigitNote(std::size_t bytes) {
  std::string out;
  unsigned digit = 0;
  while (out.size() < bytes) {
    for (int k = 0; k < 120 && out.size() < bytes; ++k) out += static_cast<char>('0' + (digit++ % 10));
    if (out.size() < bytes) out += '\n';
  }
  return out;
}

}  // namespace orvel::bench
