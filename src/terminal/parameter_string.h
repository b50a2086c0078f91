// Terminfo's parameterised strings in their plainest form, formed without
// terminfo: the terminal tables hold thousands of cursor strings, and tparm
// takes far longer over each than the program's whole start-up can spare.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnatek {

// A string made only of text, %%, a leading %i and %p1%d / %p2%d, as nearly
// every terminal's cursor strings are ("\E[%i%p1%d;%p2%dH"). Parse gives
// nullopt for any other form, which is then left to tparm.
class PlainParameterString {
 public:
  static std::optional<PlainParameterString> Parse(std::string_view format);
  // The string for the parameters, as tparm forms it.
  std::string Form(int first, int second = 0) const;

 private:
  struct Piece {
    std::string text;
    int parameter = 0;  // 1 or 2: the parameter's decimal after the text; 0: text only
  };
  std::vector<Piece> pieces_;
  bool increments_ = false;  // %i: both parameters count from 1
};

}  // namespace varnatek
