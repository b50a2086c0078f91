// The terminal's key sequences decoded into the PC keyboard's codes.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace varnatek {
namespace {

std::vector<DosKey> Decode(KeyDecoder& decoder, std::string_view bytes) {
  decoder.Feed(bytes);
  std::vector<DosKey> keys;
  while (auto key = decoder.Next()) keys.push_back(*key);
  return keys;
}

std::vector<DosKey> DecodeAll(std::string_view bytes) {
  KeyDecoder decoder;
  auto keys = Decode(decoder, bytes);
  decoder.Expire();
  while (auto key = decoder.Next()) keys.push_back(*key);
  return keys;
}

constexpr DosKey Plain(std::uint8_t code) { return {code, false}; }

TEST(KeyDecoder, EveryKnownSequenceGivesItsKey) {
  const struct {
    std::string_view bytes;
    DosKey key;
  } cases[] = {
      {"\x1b[A", Scan(72)},
      {"\x1bOA", Scan(72)},
      {"\x1b[B", Scan(80)},
      {"\x1bOB", Scan(80)},
      {"\x1b[D", Scan(75)},
      {"\x1b[C", Scan(77)},
      {"\x1b[H", Scan(71)},
      {"\x1bOH", Scan(71)},
      {"\x1b[1~", Scan(71)},
      {"\x1b[7~", Scan(71)},
      {"\x1b[F", Scan(79)},
      {"\x1bOF", Scan(79)},
      {"\x1b[4~", Scan(79)},
      {"\x1b[8~", Scan(79)},
      {"\x1b[5~", Scan(73)},
      {"\x1b[6~", Scan(81)},
      {"\x1b[2~", Scan(82)},
      {"\x1b[3~", Scan(83)},
      {"\x1bOP", Scan(59)},
      {"\x1b[11~", Scan(59)},
      {"\x1b[[A", Scan(59)},
      {"\x1bOS", Scan(62)},
      {"\x1b[15~", Scan(63)},
      {"\x1b[[E", Scan(63)},
      {"\x1b[21~", Scan(68)},
      {"\x1b[Z", Scan(15)},
      {"\x1bOM", Plain(13)},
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
  EXPECT_EQ(Decode(decoder, "6~"), std::vector<DosKey>{Scan(kScanPgDn)});
  EXPECT_TRUE(Decode(decoder, "\xc3").empty());
  EXPECT_EQ(Decode(decoder, "\xa9"), std::vector<DosKey>{Plain(0x82)});  // é
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
  EXPECT_EQ(DecodeAll("ab\x1b[Bc\r\x1b"), (std::vector<DosKey>{Plain('a'), Plain('b'), Scan(kScanDown),
                                                               Plain('c'), Plain(kEnter), Plain(kEsc)}));
}

// An unknown sequence read as Esc and letters would end the program.
TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  EXPECT_EQ(DecodeAll("\x1b[1;5Ax"), std::vector<DosKey>{Plain('x')});  // Ctrl-Up
  EXPECT_EQ(DecodeAll("\x1b[200~x"), std::vector<DosKey>{Plain('x')});  // paste start
  EXPECT_EQ(DecodeAll("\x1bOXx"), std::vector<DosKey>{Plain('x')});     // unknown SS3
  EXPECT_EQ(DecodeAll("\x1b[[Zx"), std::vector<DosKey>{Plain('x')});    // unknown console key
  EXPECT_EQ(DecodeAll("\x1b["), std::vector<DosKey>{});                 // Alt-[ has no code
  EXPECT_EQ(DecodeAll("\x1b[12"), std::vector<DosKey>{});               // cut short
  EXPECT_EQ(DecodeAll("\x1b\r"), std::vector<DosKey>{});                // Alt-Enter
  EXPECT_EQ(DecodeAll("\x1b\x7f"), std::vector<DosKey>{});              // Alt-Backspace
  EXPECT_EQ(DecodeAll(std::string_view("\0x", 2)), std::vector<DosKey>{Plain('x')});
}

TEST(KeyDecoder, EscPrefixesThatAreKeysOfTheirOwn) {
  EXPECT_EQ(DecodeAll("\x1bO"), std::vector<DosKey>{Scan(24)});  // Alt-O, once the delay is over
  EXPECT_EQ(DecodeAll("\x1b\x1b"), (std::vector<DosKey>{Plain(kEsc), Plain(kEsc)}));
  EXPECT_EQ(DecodeAll("\x1b\x03"), std::vector<DosKey>{Plain(kCtrlC)});
}

TEST(KeyDecoder, TypedCharactersBecomeTheirCodePage437Bytes) {
  EXPECT_EQ(DecodeAll("\xc3\xab\xc3\x84\xce\xb1\xe2\x95\x94"),
            (std::vector<DosKey>{Plain(0x89), Plain(0x8E), Plain(0xE0), Plain(0xC9)}));  // ë Ä α ╔
  // Not in code page 437, or the glyph of a control byte (← is 27, Esc).
  EXPECT_EQ(DecodeAll("\xe2\x82\xac\xe2\x86\x90\xe2\x99\xaaz"), std::vector<DosKey>{Plain('z')});  // € ← ♪
  // Malformed: a stray continuation byte, an overlong form, a surrogate, a cut-off character.
  EXPECT_EQ(DecodeAll("\x80\xc0\xaf\xed\xa0\x80\xf0\x9f"), std::vector<DosKey>{});
  EXPECT_EQ(DecodeAll("\xc3x"), std::vector<DosKey>{Plain('x')});
}

TEST(KeyDecoder, TheTerminalsOwnSequencesAreAdded) {
  KeyDecoder decoder;
  decoder.AddSequence("\x1b[99z", Scan(kScanF1));
  decoder.AddSequence("\x7f", Scan(kScanDelete));  // single bytes keep their meaning
  EXPECT_EQ(Decode(decoder, "\x1b[99z\x7f"), (std::vector<DosKey>{Scan(kScanF1), Plain(kBackspace)}));
}

}  // namespace
}  // namespace varnatek
