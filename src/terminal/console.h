// The seam between the program and a terminal: a screen to draw into and a
// keyboard read one key at a time, in the codes of the PC keyboard.
#pragma once

#include <cstdint>

#include "terminal/screen.h"

namespace varnatek {

// Thrown from a key wait when the program must end at once without saving:
// Ctrl-C, a signal from outside, or the end of input. main catches it.
struct ProgramInterrupted {
  int exit_status;
};

// Thrown from a key wait when the program must end as if Esc had been pressed
// in the view, with the book written: Esc while the terminal is too small to
// show the screen, where the key cannot reach the command it would end.
struct SaveAndExit {};

class Console {
 public:
  virtual ~Console() = default;
  virtual Screen& screen() = 0;
  // Shows the screen, then waits for one key: a plain key's nonzero code, or
  // 0 and, on the next call, the extended key's scan code.
  virtual std::uint8_t ReadKey() = 0;
};

// Scan codes of the extended keys the program tests.
inline constexpr std::uint8_t kScanShiftTab = 15;
inline constexpr std::uint8_t kScanF1 = 59;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPgUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPgDn = 81;
inline constexpr std::uint8_t kScanAltMinus = 130;
inline constexpr std::uint8_t kScanAltEquals = 131;

// Plain key codes.
inline constexpr std::uint8_t kExtended = 0;
inline constexpr std::uint8_t kCtrlC = 3;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;

}  // namespace varnatek
