// The bytes a terminal sends for its keys turned into the codes of the PC
// keyboard: cursor and function keys, Alt with a key, typed characters.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/dos_keys.h"

namespace varnatek {

// What the common terminals send for the keys the program knows, added to
// every decoder.
struct KeySequence {
  std::string_view bytes;
  Key key;
};
std::span<const KeySequence> CommonKeySequences();

// The terminfo names of the keys the program knows (kcuu1, kf3, ...).
struct TerminfoKey {
  const char* name;
  Key key;
};
std::span<const TerminfoKey> TerminfoKeys();

// The scan code of Alt with a key, 0 when that key has none: the letters by
// their place on the PC keyboard (Alt-Q 16 ... Alt-M 50), the digits 120 to
// 129, - 130 and = 131.
std::uint8_t AltScanCode(std::uint8_t key);

// Turns the bytes a terminal sends into keys. An Esc may begin a longer
// sequence (a cursor key, or Alt with a key), so bytes that could still grow
// into one are held; when the terminal sends nothing more within the escape
// delay, Expire() settles them: a lone Esc is the Esc key.
//
// A sequence the table does not know is dropped whole, never read as an Esc
// and letters: an Esc would end the program. What is held never grows past
// the longest sequence known: the rest of a longer one is dropped as it
// arrives, so that input of any length costs time in proportion to it.
class KeyDecoder {
 public:
  // Knows what the common terminals send for the keys the program knows.
  KeyDecoder();

  // A terminal's own string for a key; ignored unless it begins with Esc
  // (single bytes such as DEL for Backspace are decoded anyway).
  void AddSequence(std::string_view bytes, Key key);

  // The terminal's own strings for every key the program knows, as its
  // terminfo entry names them (kcuu1, kf3, ...): lookup gives a capability's
  // string, nullptr where the entry has none.
  using CapabilityLookup = const char* (*)(const char* name);
  void AddTerminfoKeys(CapabilityLookup lookup);

  void Feed(std::string_view bytes);

  // Held bytes that may be the start of a longer sequence.
  bool Waiting() const;

  // The escape delay ran out with bytes held.
  void Expire();

  std::optional<Key> Next();

  // A key decoded and not yet taken by Next.
  bool Holds(Key key) const;
  // Takes the first such key out of those waiting for Next; false when none.
  bool Take(Key key);

 private:
  struct Entry {
    std::string bytes;
    Key key;
  };

  void Decode();
  bool TakePlain(std::uint8_t byte);
  // false: the held bytes may still grow into a known sequence.
  bool TakeEscape();
  // Esc [ parameters intermediates final, or the Linux console's Esc [ [ letter.
  bool DropControlSequence();
  // The rest of a control sequence longer than any known, up to its end.
  void DropSequenceRest();
  bool TakeUtf8();

  std::vector<Entry> sequences_;
  std::size_t longest_ = 0;  // of sequences_
  std::string held_;
  bool dropping_ = false;  // inside a control sequence longer than any known
  std::deque<Key> keys_;
};

}  // namespace varnatek
