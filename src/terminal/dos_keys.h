// The codes of the PC keyboard, as the program reads its keys: a plain key's
// nonzero code, or an extended key's scan code marked as such (on the DOS
// keyboard, 0 and then the scan code). Every key code the program names is
// here.
#pragma once

#include <cstdint>

namespace varnatek {

// One keystroke in the codes of the PC keyboard: a plain key's nonzero code,
// or an extended key's scan code with extended set. The one key value from the
// terminal's decoder to the command tables.
struct Key {
  std::uint8_t code = 0;
  bool extended = false;
  friend bool operator==(const Key&, const Key&) = default;
};

constexpr Key Scan(std::uint8_t code) { return {code, true}; }

// A typed character that code page 437 cannot hold: no command takes it, and
// the program rings the bell for it.
inline constexpr Key kUnholdableCharacter{0, false};

// Scan codes of the extended keys.
inline constexpr std::uint8_t kScanShiftTab = 15;
inline constexpr std::uint8_t kScanF1 = 59;  // F2 to F10 follow it
inline constexpr std::uint8_t kScanHome = 71;
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanPgUp = 73;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanEnd = 79;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanPgDn = 81;
inline constexpr std::uint8_t kScanInsert = 82;
inline constexpr std::uint8_t kScanDelete = 83;
inline constexpr std::uint8_t kScanAltMinus = 130;
inline constexpr std::uint8_t kScanAltEquals = 131;
inline constexpr std::uint8_t kScanF11 = 133;
inline constexpr std::uint8_t kScanF12 = 134;

// Plain key codes.
inline constexpr std::uint8_t kExtended = 0;  // on DOS, an extended key's scan code follows
inline constexpr std::uint8_t kCtrlC = 3;
inline constexpr std::uint8_t kCtrlZ = 26;  // suspends the program; never reaches a command
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;

}  // namespace varnatek
