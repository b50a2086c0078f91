// The patterns the key tables of the views and the command loop match a
// keystroke against.
#pragma once

#include <cstdint>

#include "terminal/dos_keys.h"

namespace varnatek {

// Which keys of a code a table row accepts. kAny takes the code of either
// kind, so that F3 (scan code 61) acts as '=' and Alt-X (45) as '-'.
enum class KeyKind { kPlain, kExtended, kAny };

// One table row's key: a code and the kinds it accepts.
struct KeyPattern {
  std::uint8_t code;
  KeyKind kind;

  constexpr bool Matches(Key key) const {
    if (key.code != code) return false;
    return kind == KeyKind::kAny || (kind == KeyKind::kExtended) == key.extended;
  }
};

}  // namespace varnatek
