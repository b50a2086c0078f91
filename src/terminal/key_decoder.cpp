// The key decoder: one table of the sequences the common terminals send, and
// the rules for what is held, settled or dropped while they arrive.
#include "terminal/key_decoder.h"

#include <algorithm>
#include <cstddef>

#include "files/cp437.h"

namespace varnatek {
namespace {

// What the common terminals send for the keys the program knows (xterm and
// its kin in both cursor-key modes, the VT220 editing keys, rxvt, the Linux
// console). The terminal's own terminfo strings are added to these.
constexpr KeySequence kKeySequences[] = {
    {"\x1b[A", Scan(kScanUp)},       {"\x1bOA", Scan(kScanUp)},       {"\x1b[B", Scan(kScanDown)},
    {"\x1bOB", Scan(kScanDown)},     {"\x1b[C", Scan(kScanRight)},    {"\x1bOC", Scan(kScanRight)},
    {"\x1b[D", Scan(kScanLeft)},     {"\x1bOD", Scan(kScanLeft)},     {"\x1b[H", Scan(kScanHome)},
    {"\x1bOH", Scan(kScanHome)},     {"\x1b[1~", Scan(kScanHome)},    {"\x1b[7~", Scan(kScanHome)},
    {"\x1b[F", Scan(kScanEnd)},      {"\x1bOF", Scan(kScanEnd)},      {"\x1b[4~", Scan(kScanEnd)},
    {"\x1b[8~", Scan(kScanEnd)},     {"\x1b[5~", Scan(kScanPgUp)},    {"\x1b[6~", Scan(kScanPgDn)},
    {"\x1b[2~", Scan(kScanInsert)},  {"\x1b[3~", Scan(kScanDelete)},  {"\x1bOP", Scan(kScanF1)},
    {"\x1bOQ", Scan(kScanF1 + 1)},   {"\x1bOR", Scan(kScanF1 + 2)},   {"\x1bOS", Scan(kScanF1 + 3)},
    {"\x1b[11~", Scan(kScanF1)},     {"\x1b[12~", Scan(kScanF1 + 1)}, {"\x1b[13~", Scan(kScanF1 + 2)},
    {"\x1b[14~", Scan(kScanF1 + 3)}, {"\x1b[15~", Scan(kScanF1 + 4)}, {"\x1b[17~", Scan(kScanF1 + 5)},
    {"\x1b[18~", Scan(kScanF1 + 6)}, {"\x1b[19~", Scan(kScanF1 + 7)}, {"\x1b[20~", Scan(kScanF1 + 8)},
    {"\x1b[21~", Scan(kScanF1 + 9)}, {"\x1b[23~", Scan(kScanF11)},    {"\x1b[24~", Scan(kScanF12)},
    {"\x1b[[A", Scan(kScanF1)},      {"\x1b[[B", Scan(kScanF1 + 1)},  {"\x1b[[C", Scan(kScanF1 + 2)},
    {"\x1b[[D", Scan(kScanF1 + 3)},  {"\x1b[[E", Scan(kScanF1 + 4)},  {"\x1b[Z", Scan(kScanShiftTab)},
    {"\x1bOM", Key{kEnter}},
};

// The terminfo names of the keys the program knows.
constexpr TerminfoKey kTerminfoKeys[] = {
    {"kcuu1", Scan(kScanUp)},     {"kcud1", Scan(kScanDown)},    {"kcub1", Scan(kScanLeft)},
    {"kcuf1", Scan(kScanRight)},  {"khome", Scan(kScanHome)},    {"kend", Scan(kScanEnd)},
    {"kpp", Scan(kScanPgUp)},     {"knp", Scan(kScanPgDn)},      {"kich1", Scan(kScanInsert)},
    {"kdch1", Scan(kScanDelete)}, {"kcbt", Scan(kScanShiftTab)}, {"kent", Key{kEnter}},
    {"kf1", Scan(kScanF1)},       {"kf2", Scan(kScanF1 + 1)},    {"kf3", Scan(kScanF1 + 2)},
    {"kf4", Scan(kScanF1 + 3)},   {"kf5", Scan(kScanF1 + 4)},    {"kf6", Scan(kScanF1 + 5)},
    {"kf7", Scan(kScanF1 + 6)},   {"kf8", Scan(kScanF1 + 7)},    {"kf9", Scan(kScanF1 + 8)},
    {"kf10", Scan(kScanF1 + 9)},  {"kf11", Scan(kScanF11)},      {"kf12", Scan(kScanF12)},
};

}  // namespace

std::span<const KeySequence> CommonKeySequences() { return kKeySequences; }

std::span<const TerminfoKey> TerminfoKeys() { return kTerminfoKeys; }

// Letters are found by their place in a row and the row's starting code is added: S becomes s,
// index 1 in the second row, so 30 + 1 = 31. The digits run from 120 for 1 to 128 for 9, and 0
// follows as 129.
std::uint8_t AltScanCode(std::uint8_t key) {
  constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  constexpr std::uint8_t kRowStart[] = {16, 30, 44};
  if (key >= 'A' && key <= 'Z') key = static_cast<std::uint8_t>(key - 'A' + 'a');
  for (int row = 0; row < 3; ++row) {
    const auto at = kRows[row].find(static_cast<char>(key));
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(kRowStart[row] + at);
  }
  if (key >= '1' && key <= '9') return static_cast<std::uint8_t>(120 + key - '1');
  if (key == '0') return 129;
  if (key == '-') return kScanAltMinus;
  if (key == '=') return kScanAltEquals;
  return 0;
}

KeyDecoder::KeyDecoder() {
  // The common sequences go in first, so where a terminal's own string repeats one of them, the
  // key given here stays.
  for (const auto& s : kKeySequences) AddSequence(s.bytes, s.key);
}

void KeyDecoder::AddSequence(std::string_view bytes, Key key) {
  // An entry of Esc alone would match ahead of every Alt combination and turn it into an Esc and a
  // letter.
  if (bytes.size() < 2 || bytes[0] != '\x1b') return;
  for (const auto& s : sequences_) {
    if (s.bytes == bytes) return;
  }
  sequences_.push_back({std::string(bytes), key});
  // DropControlSequence measures held_ against this length, so it must grow with each sequence
  // added.
  longest_ = std::max(longest_, bytes.size());
}

void KeyDecoder::AddTerminfoKeys(CapabilityLookup lookup) {
  for (const auto& k : kTerminfoKeys) {
    if (const char* bytes = lookup(k.name)) AddSequence(bytes, k.key);
  }
}

void KeyDecoder::Feed(std::string_view bytes) {
  // Bytes join what an earlier call left over, so a sequence split between two calls is still
  // recognised.
  held_.append(bytes);
  Decode();
}

// While dropping, held_ may be empty, yet Expire is still needed: without it the next letter typed
// could be taken as the final byte and lost.
bool KeyDecoder::Waiting() const { return !held_.empty() || dropping_; }

void KeyDecoder::Expire() {
  dropping_ = false;
  if (held_.size() == 1 && held_[0] == '\x1b') {
    keys_.push_back({kEsc, false});
  } else if (held_.size() == 2 && held_[0] == '\x1b') {
    // Alt with O or [ looks like the start of a cursor key until the delay.
    if (const auto scan = AltScanCode(static_cast<std::uint8_t>(held_[1]))) keys_.push_back(Scan(scan));
  }
  held_.clear();
}

std::optional<Key> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyDecoder::Holds(Key key) const { return std::find(keys_.begin(), keys_.end(), key) != keys_.end(); }

bool KeyDecoder::Take(Key key) {
  const auto found = std::find(keys_.begin(), keys_.end(), key);
  if (found == keys_.end()) return false;
  keys_.erase(found);
  return true;
}

// Each pass removes bytes, ends a drop or returns to wait for more, so the loop cannot spin on the
// same bytes in the same state.
void KeyDecoder::Decode() {
  while (!held_.empty()) {
    if (dropping_) {
      DropSequenceRest();
      continue;
    }
    const auto first = static_cast<std::uint8_t>(held_[0]);
    const bool done = first == kEsc ? TakeEscape() : first >= 0x80 ? TakeUtf8() : TakePlain(first);
    if (!done) return;
  }
}

bool KeyDecoder::TakePlain(std::uint8_t byte) {
  held_.erase(0, 1);
  // 0 would read as the start of an extended key.
  if (byte == 0) return true;
  // Line feed and DEL become the Enter and Backspace keys; other bytes that get here pass through
  // unchanged, control codes included.
  if (byte == '\n') byte = kEnter;
  if (byte == 0x7F) byte = kBackspace;
  keys_.push_back({byte, false});
  return true;
}

bool KeyDecoder::TakeEscape() {
  std::size_t matched = 0;
  Key key;
  for (const auto& s : sequences_) {
    if (held_.size() < s.bytes.size()) {
      // A longer entry that may still be coming outranks a complete match, so this waits even when
      // matched is already set. Esc [ 1 is held because Esc [ 1 ~ may follow.
      if (s.bytes.compare(0, held_.size(), held_) == 0) return false;
    } else if (s.bytes.size() > matched && held_.compare(0, s.bytes.size(), s.bytes) == 0) {
      // The longest complete match wins, whatever the order of the entries.
      matched = s.bytes.size();
      key = s.key;
    }
  }
  if (matched > 0) {
    keys_.push_back(key);
    held_.erase(0, matched);
    return true;
  }
  // The read of held_[1] needs a second byte; a lone Esc waits for one or for Expire.
  if (held_.size() < 2) return false;
  const auto second = static_cast<std::uint8_t>(held_[1]);
  if (second == '[') return DropControlSequence();
  if (second == 'O') {
    if (held_.size() < 3) return false;
    // An unknown Esc O sequence goes with its third byte, which would otherwise be read as a typed
    // character.
    held_.erase(0, 3);
    return true;
  }
  if (second == kEsc) {
    keys_.push_back({kEsc, false});
    // Only the first Esc is settled; the second may begin a sequence of its own. Esc Esc [ A gives
    // the Esc key and then Up.
    held_.erase(0, 1);
    return true;
  }
  if (second == kCtrlC || second >= 0x80) {
    // Ctrl-C keeps its meaning after an Esc; a non-ASCII character is typed as itself.
    held_.erase(0, 1);
    return true;
  }
  if (const auto scan = AltScanCode(second)) keys_.push_back(Scan(scan));
  // Both bytes go even when the second has no scan code, so Esc with a semicolon gives no key at
  // all.
  held_.erase(0, 2);
  return true;
}

bool KeyDecoder::DropControlSequence() {
  // The second [ is itself in the range of final bytes, so the loop below would stop at it and
  // leave the letter behind as a typed key.
  if (held_.size() > 2 && held_[2] == '[') {
    if (held_.size() < 4) return false;
    held_.erase(0, 4);
    return true;
  }
  for (std::size_t i = 2; i < held_.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(held_[i]);
    // A byte from 0x40 to 0x7E ends the sequence. In Esc [ 1 ; 5 A the A at index 5 does, and all
    // six bytes go.
    if (c >= 0x40 && c <= 0x7E) {
      held_.erase(0, i + 1);
      return true;
    }
    if (c < 0x20 || c > 0x3F) {
      held_.erase(0, i);  // broken off: the byte starts something new
      return true;
    }
  }
  // With the built-in entries alone longest_ is 5: Esc [ 1 ; is still held, while Esc [ 1 ; 5 is
  // cleared and dropping begins.
  if (held_.size() < longest_) return false;
  // Longer than any sequence known: nothing held can still become a key.
  held_.clear();
  dropping_ = true;
  return true;
}

void KeyDecoder::DropSequenceRest() {
  std::size_t i = 0;
  while (i < held_.size() && static_cast<std::uint8_t>(held_[i]) >= 0x20 &&
         static_cast<std::uint8_t>(held_[i]) <= 0x3F)
    ++i;
  // Nothing but parameter and intermediate bytes so far: they go at once and dropping_ stays set
  // for the next Feed.
  if (i == held_.size()) {
    held_.clear();
    return;
  }
  const auto c = static_cast<std::uint8_t>(held_[i]);
  held_.erase(0,
              c >= 0x40 && c <= 0x7E ? i + 1 : i);  // the final byte ends it; any other starts something new
  dropping_ = false;
}

bool KeyDecoder::TakeUtf8() {
  const auto lead = static_cast<std::uint8_t>(held_[0]);
  const std::size_t size = lead >= 0xF0 && lead <= 0xF4  ? 4
                           : lead >= 0xE0 && lead < 0xF0 ? 3
                           : lead >= 0xC2 && lead < 0xE0 ? 2
                                                         : 0;
  // Stray continuation bytes and leads that no valid character uses (0xC0, 0xC1, 0xF5 and up) are
  // removed singly, without a key.
  if (size == 0) {
    held_.erase(0, 1);
    return true;
  }
  // The shift leaves the lead's payload bits: for C3 A9 the mask is 0x1F, giving 3, and the next
  // byte makes it 3 * 64 + 0x29 = 0xE9.
  char32_t c = lead & (0x7F >> size);
  for (std::size_t i = 1; i < size; ++i) {
    if (i >= held_.size()) return false;
    const auto next = static_cast<std::uint8_t>(held_[i]);
    if ((next & 0xC0) != 0x80) {
      // Only the lead goes, as the byte that broke the character may be a key or an Esc.
      // Continuation bytes already passed then fall out one by one as strays.
      held_.erase(0, 1);
      return true;
    }
    c = (c << 6) | (next & 0x3F);
  }
  held_.erase(0, size);
  // Overlong forms, surrogates and values past 0x10FFFF are refused. Two-byte characters need no
  // test, since a lead of at least 0xC2 already gives 0x80 or more.
  const bool well_formed = (size == 2 || (size == 3 && c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) ||
                            (size == 4 && c >= 0x10000 && c <= 0x10FFFF));
  if (!well_formed) return true;
  // A character the book cannot hold is still a key the user typed: it
  // rings the bell instead of vanishing.
  const auto byte = Cp437FromTyped(c);
  keys_.push_back(byte ? Key{*byte, false} : kUnholdableCharacter);
  return true;
}

}  // namespace varnatek
