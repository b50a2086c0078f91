// One keystroke as the command tables see it, the patterns the tables match
// it against, and the two ways the program reads keys.
#pragma once

#include <cstdint>

#include "terminal/console.h"

namespace varnatek {

// A plain key's code, or an extended key's scan code with extended set.
struct CommandKey {
  std::uint8_t code = 0;
  bool extended = false;
};

// Which keys of a code a table row accepts. kAny takes the code of either
// kind, so that F3 (scan code 61) acts as '=' and Alt-X (45) as '-'.
enum class KeyKind { kPlain, kExtended, kAny };

// One table row's key: a code and the kinds it accepts.
struct KeyPattern {
  std::uint8_t code;
  KeyKind kind;

  constexpr bool Matches(CommandKey key) const {
    if (key.code != code) return false;
    return kind == KeyKind::kAny || (kind == KeyKind::kExtended) == key.extended;
  }
};

// Reads one keystroke: a plain key, or the 0 and the scan code of an extended
// key, whole, so that a scan code never reaches a table as a key of its own.
// Throws ProgramInterrupted (Ctrl-C, a signal, the end of input) and
// SaveAndExit (Esc while the terminal is too small), as Console::ReadKey does.
inline CommandKey ReadCommandKey(Console& console) {
  const std::uint8_t code = console.ReadKey();
  if (code != kExtended) return {code, false};
  return {console.ReadKey(), true};
}

// Reads keystrokes until a plain one and returns its code: the text and time
// entries take plain keys only, and an extended key does nothing there.
// Throws what ReadCommandKey throws.
inline std::uint8_t ReadPlainKey(Console& console) {
  for (;;) {
    const CommandKey key = ReadCommandKey(console);
    if (!key.extended) return key.code;
  }
}

}  // namespace varnatek
