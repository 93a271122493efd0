// The word a shared routine takes to choose among a few cases (ShowForm "Main" or "About"), spelled
// as the program spells it and checked when the program is compiled: any other spelling, "main"
// say, is a compile error rather than a call that silently does nothing.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace doodlix {

// Choices: a type with `static constexpr std::string_view kWords[]`, the words it takes.
template <typename Choices>
class Keyword {
 public:
  // consteval: a word not among the choices throws while compiling, which fails the build there.
  // Implicit, so that a call reads ShowForm("Main") as the program wrote it.
  consteval Keyword(const char* word) : index_(Find(word)) {}
  constexpr bool operator==(const Keyword&) const = default;

 private:
  static consteval std::size_t Find(std::string_view word) {
    for (std::size_t i = 0; i < std::size(Choices::kWords); ++i)
      if (Choices::kWords[i] == word) return i;
    throw "not one of the words this routine takes";
  }

  std::size_t index_;
};

struct FormChoices {
  static constexpr std::string_view kWords[] = {"Main", "About"};
};
struct CursorStateChoices {
  static constexpr std::string_view kWords[] = {"On", "Off"};
};
struct CaptionChoices {
  static constexpr std::string_view kWords[] = {"Doodlix", "About"};
};
// The forms ShowForm shows, the states SetCursorState drives the cursor to, the captions
// SetCaptions sets.
using FormWord = Keyword<FormChoices>;
using CursorStateWord = Keyword<CursorStateChoices>;
using CaptionWord = Keyword<CaptionChoices>;

}  // namespace doodlix
