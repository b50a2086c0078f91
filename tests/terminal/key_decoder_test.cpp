// The terminal's key sequences decoded into the PC keyboard's codes.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace varnatek {
namespace {

std::vector<Key> Decode(KeyDecoder& decoder, std::string_view bytes) {
  decoder.Feed(bytes);
  std::vector<Key> keys;
  while (auto key = decoder.Next()) keys.push_back(*key);
  return keys;
}

std::vector<Key> DecodeAll(std::string_view bytes) {
  KeyDecoder decoder;
  auto keys = Decode(decoder, bytes);
  decoder.Expire();
  while (auto key = decoder.Next()) keys.push_back(*key);
  return keys;
}

constexpr Key Plain(std::uint8_t code) { return {code, false}; }

constexpr Key FunctionKey(int n) { return Scan(n <= 10 ? kScanF1 + n - 1 : n == 11 ? kScanF11 : kScanF12); }

// Every row of the table alone, followed by a key, and arriving byte by byte.
TEST(KeyDecoder, EveryRowOfTheSequenceTableGivesItsKey) {
  for (const auto& row : CommonKeySequences()) {
    const std::string bytes(row.bytes);
    SCOPED_TRACE(::testing::PrintToString(bytes));
    EXPECT_EQ(DecodeAll(bytes), std::vector<Key>{row.key});
    EXPECT_EQ(DecodeAll(bytes + "x"), (std::vector<Key>{row.key, Plain('x')}));
    KeyDecoder decoder;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
      EXPECT_TRUE(Decode(decoder, bytes.substr(i, 1)).empty());
    EXPECT_EQ(Decode(decoder, bytes.substr(bytes.size() - 1)), std::vector<Key>{row.key});
    // A row that began another would hold that one's bytes until the delay.
    for (const auto& other : CommonKeySequences()) {
      if (&other == &row) continue;
      EXPECT_FALSE(other.bytes.starts_with(row.bytes)) << ::testing::PrintToString(other.bytes);
    }
  }
}

// What each family of terminals sends, by its own numbering: every row of the
// table is one of these, and each of these is in the table.
TEST(KeyDecoder, TheTableHoldsWhatEachTerminalFamilySends) {
  std::vector<KeySequence> expected;
  std::vector<std::string> texts;  // owns the bytes the rows view
  texts.reserve(64);
  auto add = [&](std::string bytes, Key key) {
    expected.push_back({texts.emplace_back(std::move(bytes)), key});
  };
  // Cursor keys in both cursor-key modes (CSI and SS3).
  const std::pair<char, Key> cursor[] = {{'A', Scan(kScanUp)},    {'B', Scan(kScanDown)},
                                         {'C', Scan(kScanRight)}, {'D', Scan(kScanLeft)},
                                         {'H', Scan(kScanHome)},  {'F', Scan(kScanEnd)}};
  for (const auto& [letter, key] : cursor) {
    add(std::string("\x1b[") + letter, key);
    add(std::string("\x1bO") + letter, key);
  }
  // The VT220 editing keys (Find and Select as Home and End) and rxvt's Home and End.
  const Key editing[] = {Scan(kScanHome), Scan(kScanInsert), Scan(kScanDelete), Scan(kScanEnd),
                         Scan(kScanPgUp), Scan(kScanPgDn),   Scan(kScanHome),   Scan(kScanEnd)};
  for (int n = 1; n <= 8; ++n) add("\x1b[" + std::to_string(n) + "~", editing[n - 1]);
  // Function keys: the VT220 numbers skip 16 and 22; SS3 P to S for F1 to F4;
  // the Linux console's Esc [ [ A to E for F1 to F5.
  for (int n = 1; n <= 12; ++n)
    add("\x1b[" + std::to_string(n + 10 + (n > 5) + (n > 10)) + "~", FunctionKey(n));
  for (int n = 1; n <= 4; ++n) add(std::string("\x1bO") + static_cast<char>('P' + n - 1), FunctionKey(n));
  for (int n = 1; n <= 5; ++n) add(std::string("\x1b[[") + static_cast<char>('A' + n - 1), FunctionKey(n));
  add("\x1b[Z", Scan(kScanShiftTab));
  add("\x1bOM", Plain(kEnter));  // the keypad's Enter

  const auto table = CommonKeySequences();
  for (const auto& want : expected) {
    const auto row =
        std::find_if(table.begin(), table.end(), [&](const KeySequence& r) { return r.bytes == want.bytes; });
    ASSERT_NE(row, table.end()) << ::testing::PrintToString(std::string(want.bytes));
    EXPECT_EQ(row->key, want.key) << ::testing::PrintToString(std::string(want.bytes));
  }
  EXPECT_EQ(table.size(), expected.size());
}

// The terminal's own strings: every terminfo name the decoder asks for gives
// the key of that name.
std::deque<std::string> given_sequences;

const char* TestCapability(const char*) {
  given_sequences.push_back("\x1b[9" + std::to_string(given_sequences.size()) +
                            "z");  // unlike any common sequence
  return given_sequences.back().c_str();
}

TEST(KeyDecoder, EveryTerminfoKeyGivesTheKeyOfItsName) {
  std::vector<std::pair<std::string, Key>> names = {
      {"kcuu1", Scan(kScanUp)},     {"kcud1", Scan(kScanDown)},    {"kcub1", Scan(kScanLeft)},
      {"kcuf1", Scan(kScanRight)},  {"khome", Scan(kScanHome)},    {"kend", Scan(kScanEnd)},
      {"kpp", Scan(kScanPgUp)},     {"knp", Scan(kScanPgDn)},      {"kich1", Scan(kScanInsert)},
      {"kdch1", Scan(kScanDelete)}, {"kcbt", Scan(kScanShiftTab)}, {"kent", Plain(kEnter)},
  };
  for (int n = 1; n <= 12; ++n) names.emplace_back("kf" + std::to_string(n), FunctionKey(n));
  ASSERT_EQ(TerminfoKeys().size(), names.size());
  KeyDecoder decoder;
  given_sequences.clear();
  decoder.AddTerminfoKeys(TestCapability);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto& row = TerminfoKeys()[i];
    const auto known =
        std::find_if(names.begin(), names.end(), [&](const auto& n) { return n.first == row.name; });
    ASSERT_NE(known, names.end()) << row.name;
    EXPECT_EQ(row.key, known->second) << row.name;
    EXPECT_EQ(Decode(decoder, "\x1b[9" + std::to_string(i) + "z"), std::vector<Key>{known->second})
        << row.name;
  }
}

// Plain keys and Alt with a key, which no table holds.
TEST(KeyDecoder, PlainAndAltKeysGiveTheirCodes) {
  const struct {
    std::string_view bytes;
    Key key;
  } cases[] = {
      {"\r", Plain(13)},
      {"\n", Plain(13)},
      {"\x7f", Plain(8)},
      {"\x08", Plain(8)},
      {"\t", Plain(9)},
      {"\x03", Plain(3)},
      {"a", Plain('a')},
      {"Z", Plain('Z')},
      {"\x1bq", Scan(16)},
      {"\x1bp", Scan(25)},
      {"\x1b"
       "a",
       Scan(30)},
      {"\x1bl", Scan(38)},
      {"\x1bz", Scan(44)},
      {"\x1bm", Scan(50)},
      {"\x1bM", Scan(50)},
      {"\x1b=", Scan(131)},
      {"\x1b-", Scan(130)},
      {"\x1b"
       "1",
       Scan(120)},
      {"\x1b"
       "0",
       Scan(129)},
  };
  for (const auto& c : cases) {
    const auto keys = DecodeAll(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << ::testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(keys[0], c.key) << ::testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, ALoneEscWaitsForTheDelayThenIsEsc) {
  KeyDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b").empty());
  EXPECT_TRUE(decoder.Waiting());
  decoder.Expire();
  EXPECT_EQ(decoder.Next(), Plain(kEsc));
  EXPECT_FALSE(decoder.Waiting());
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b").empty());
  EXPECT_TRUE(Decode(decoder, "[").empty());
  EXPECT_EQ(Decode(decoder, "6~"), std::vector<Key>{Scan(kScanPgDn)});
  EXPECT_TRUE(Decode(decoder, "\xc3").empty());
  EXPECT_EQ(Decode(decoder, "\xa9"), std::vector<Key>{Plain(0x82)});  // é
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
  EXPECT_EQ(DecodeAll("ab\x1b[Bc\r\x1b"), (std::vector<Key>{Plain('a'), Plain('b'), Scan(kScanDown),
                                                            Plain('c'), Plain(kEnter), Plain(kEsc)}));
}

// An unknown sequence read as Esc and letters would end the program.
TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  EXPECT_EQ(DecodeAll("\x1b[1;5Ax"), std::vector<Key>{Plain('x')});  // Ctrl-Up
  EXPECT_EQ(DecodeAll("\x1b[200~x"), std::vector<Key>{Plain('x')});  // paste start
  EXPECT_EQ(DecodeAll("\x1bOXx"), std::vector<Key>{Plain('x')});     // unknown SS3
  EXPECT_EQ(DecodeAll("\x1b[[Zx"), std::vector<Key>{Plain('x')});    // unknown console key
  EXPECT_EQ(DecodeAll("\x1b["), std::vector<Key>{});                 // Alt-[ has no code
  EXPECT_EQ(DecodeAll("\x1b[12"), std::vector<Key>{});               // cut short
  EXPECT_EQ(DecodeAll("\x1b\r"), std::vector<Key>{});                // Alt-Enter
  EXPECT_EQ(DecodeAll("\x1b\x7f"), std::vector<Key>{});              // Alt-Backspace
  EXPECT_EQ(DecodeAll(std::string_view("\0x", 2)), std::vector<Key>{Plain('x')});
}

// A control sequence longer than any known is dropped to its end as it
// arrives, in time in proportion to its length; what follows is read.
TEST(KeyDecoder, ASequenceOfAnyLengthIsDroppedToItsEnd) {
  const std::string digits(1 << 22, '1');  // 4 MB: rescanned on every read, this takes many seconds
  KeyDecoder decoder;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(Decode(decoder, "\x1b[").empty());
  for (std::size_t at = 0; at < digits.size(); at += 256)
    EXPECT_TRUE(Decode(decoder, std::string_view(digits).substr(at, 256)).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(decoder.Waiting());
  // The final byte ends it; so does an Esc, which starts the next key.
  EXPECT_EQ(Decode(decoder, ";2mx\x1b[1111111111\x1b[B"), (std::vector<Key>{Plain('x'), Scan(kScanDown)}));
  // Cut off by the escape delay: the next byte is a key of its own.
  EXPECT_TRUE(Decode(decoder, "\x1b[" + digits.substr(0, 100)).empty());
  decoder.Expire();
  EXPECT_FALSE(decoder.Waiting());
  EXPECT_EQ(Decode(decoder, "m"), std::vector<Key>{Plain('m')});
}

TEST(KeyDecoder, EscPrefixesThatAreKeysOfTheirOwn) {
  EXPECT_EQ(DecodeAll("\x1bO"), std::vector<Key>{Scan(24)});  // Alt-O, once the delay is over
  EXPECT_EQ(DecodeAll("\x1b\x1b"), (std::vector<Key>{Plain(kEsc), Plain(kEsc)}));
  EXPECT_EQ(DecodeAll("\x1b\x03"), std::vector<Key>{Plain(kCtrlC)});
}

TEST(KeyDecoder, TypedCharactersBecomeTheirCodePage437Bytes) {
  EXPECT_EQ(DecodeAll("\xc3\xab\xc3\x84\xce\xb1\xe2\x95\x94"),
            (std::vector<Key>{Plain(0x89), Plain(0x8E), Plain(0xE0), Plain(0xC9)}));  // ë Ä α ╔
  // Not in code page 437, or the glyph of a control byte (← is 27, Esc): each
  // a key that no command takes, for the bell.
  EXPECT_EQ(DecodeAll("\xe2\x82\xac\xe2\x86\x90\xe2\x99\xaaz"),
            (std::vector<Key>{kUnholdableCharacter, kUnholdableCharacter, kUnholdableCharacter,
                              Plain('z')}));  // € ← ♪
  // Malformed: a stray continuation byte, an overlong form, a surrogate, a cut-off character.
  EXPECT_EQ(DecodeAll("\x80\xc0\xaf\xed\xa0\x80\xf0\x9f"), std::vector<Key>{});
  EXPECT_EQ(DecodeAll("\xc3x"), std::vector<Key>{Plain('x')});
}

TEST(KeyDecoder, TheTerminalsOwnSequencesAreAdded) {
  KeyDecoder decoder;
  decoder.AddSequence("\x1b[99z", Scan(kScanF1));
  decoder.AddSequence("\x7f", Scan(kScanDelete));  // single bytes keep their meaning
  EXPECT_EQ(Decode(decoder, "\x1b[99z\x7f"), (std::vector<Key>{Scan(kScanF1), Plain(kBackspace)}));
}

}  // namespace
}  // namespace varnatek
