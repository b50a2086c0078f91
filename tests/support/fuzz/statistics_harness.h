// The statistics import against any bytes as the game's stats.txt, into a
// book whose names are taken from the input's own words, so that time lines
// find their players. The import must agree with a plain model of it built
// on the C library's own sscanf, the line reader with a byte-by-byte reading,
// also where its blocks end; then the record rows and the ordering are
// checked against what they must give.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/ordering.h"
#include "exchange/stats_import.h"
#include "files/dos_text.h"
#include "support/fuzz/fuzz_support.h"

namespace varnatek::fuzz {

// Lines as a DOS program's fgets into an 80-byte buffer gave them, one byte
// at a time: at most 79 characters, a CR just before an LF dropped.
class ModelLines {
 public:
  explicit ModelLines(std::string_view text) : text_(text) {}
  bool Next(std::string& line) {
    char read[kDosLineLimit];
    std::size_t count = 0;
    while (count < kDosLineLimit && pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '\r' && pos_ < text_.size() && text_[pos_] == '\n') continue;
      read[count++] = c;
      if (c == '\n') break;
    }
    if (count == 0) return false;
    line.assign(read, count);
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The import step by step, with sscanf and atoi doing the scanning.
inline void ModelImport(Book& book, std::string_view text) {
  ModelLines lines(text);
  std::string line;
  for (int i = 0; i < kStatisticsPreambleLines; ++i)
    if (!lines.Next(line)) return;
  for (int slot = 0; slot < kInternalLevelCount; ++slot) {
    for (;;) {
      if (!lines.Next(line)) return;
      char word[kDosLineLimit + 1] = {};
      if (std::sscanf(line.c_str(), "%79s", word) == 1 && std::strncmp(word, "Level", 5) == 0) break;
    }
    for (;;) {
      if (!lines.Next(line)) return;
      char minutes[3] = {}, seconds[3] = {}, hundredths[3] = {}, name[kDosLineLimit + 1] = {};
      if (std::sscanf(line.c_str(), "    %2c:%2c:%2c    %79s", minutes, seconds, hundredths, name) != 4)
        break;
      const std::uint32_t time = static_cast<std::uint32_t>(std::atoi(hundredths)) +
                                 100u * static_cast<std::uint32_t>(std::atoi(seconds)) +
                                 6000u * static_cast<std::uint32_t>(std::atoi(minutes));
      for (int p = 0; p < kPlayerCount; ++p) {
        if (std::string(NameText(book.PlayerNames[p])) != name) continue;
        std::uint32_t& stored = book.TimeTable[p][slot];
        if (stored == 0 || stored >= time) stored = time;
      }
    }
  }
}

// The program's line reader against the model over a stream that puts the
// end of the reader's first block at a place the input's first byte
// chooses, inside the input's first 256 bytes.
inline std::string LineReaderProblems(std::string_view input) {
  constexpr std::size_t kBlock = 64 * 1024;
  const std::size_t lead = kBlock - (input.empty() ? 0 : static_cast<unsigned char>(input[0]));
  std::string stream;
  stream.reserve(lead + input.size());
  const std::string filler = std::string(77, 'x') + "\r\n";  // few lines, each read the quick way
  while (stream.size() + filler.size() <= lead) stream += filler;
  stream.append(lead - stream.size(), '-');
  stream += input;

  std::istringstream in(stream);
  DosLineReader reader(in);
  ModelLines model(stream);
  std::string read, expected;
  for (std::size_t count = 0;; ++count) {
    const bool more = reader.ReadLine(read);
    if (more != model.Next(expected))
      return "the line reader ends at another line than a byte-by-byte read\n";
    if (!more) return {};
    if (read != expected) return "line " + std::to_string(count) + " reads otherwise than byte by byte\n";
  }
}

class StatisticsHarness {
 public:
  StatisticsHarness() { std::filesystem::create_directory(book_directory()); }

  std::string Run(std::span<const std::uint8_t> input) {
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    Book book = NamedBook(text);
    testing::WriteBytes(scratch_.path() / kStatisticsFileName, input);

    const Book before = book;
    std::string problems = LineReaderProblems(text);
    if (!ImportStatistics(book, StatisticsFile(book_directory())).opened)
      problems += "the statistics file did not open\n";
    Book model = before;
    ModelImport(model, text);
    if (book.TimeTable != model.TimeTable)
      problems += "the import merged otherwise than sscanf reads the file\n";
    problems += ImportProblems(before, book);

    const Book imported = book;
    UpdateRecordRows(book);
    problems += RecordRowProblems(imported, book);

    const Book recorded = book;
    OrderPlayers(book);
    problems += OrderProblems(recorded, book);
    return problems;
  }

 private:
  std::filesystem::path book_directory() const { return scratch_.path() / "book"; }

  // Rows 0 to 98 take the input's words in turn (and, for a word that may
  // hold a time line's time fields, the part after them), over and over, so
  // that names repeat; row 99 keeps "Player 100". Every fifth level has no
  // time, so every case of the merge comes up; the rows stand ordered as a
  // previous import left them, so the ordering moves only what this one
  // changes.
  static Book NamedBook(std::string_view text) {
    Book book = MakeDefaultBook();
    std::vector<std::string_view> names;
    for (const std::string_view word : Words(text)) {
      names.push_back(word);
      if (word.size() > 8) names.push_back(word.substr(8));
      if (names.size() >= kPlayerCount) break;
    }
    for (int p = 0; p < kPlayerCount - 1 && !names.empty(); ++p)
      SetName(book.PlayerNames[p], names[p % names.size()]);
    for (int p = 0; p < kPlayerCount; ++p)
      for (int s = 0; s < kSlotCount; ++s)
        book.TimeTable[p][s] =
            (p + s) % 4 == 0 ? 0 : 4000u + 37u * static_cast<std::uint32_t>((p * 31 + s) % 97);
    return book;
  }

  // The import writes slots 0 to 53 only. (A time may come out worse than it
  // went in: a line of all zeros empties the slot, and a later line fills it.)
  static std::string ImportProblems(const Book& before, const Book& after) {
    if (after.PlayerNames != before.PlayerNames || after.ShowPresets != before.ShowPresets)
      return "the import changed names or presets\n";
    for (int p = 0; p < kPlayerCount; ++p)
      for (int s = kInternalLevelCount; s < kSlotCount; ++s)
        if (after.TimeTable[p][s] != before.TimeTable[p][s])
          return "the import wrote past the internal levels\n";
    return {};
  }

  // Each time of rows 0 and 1 is lowered to the best time of rows 2 to 99 in
  // its slot; a record slot without a time keeps none.
  static std::string RecordRowProblems(const Book& before, const Book& after) {
    for (int s = 0; s < kSlotCount; ++s) {
      std::uint32_t best = 0;
      for (int p = kRecordRowCount; p < kPlayerCount; ++p) {
        const std::uint32_t t = before.TimeTable[p][s];
        if (t != 0 && (best == 0 || t < best)) best = t;
      }
      for (int p = 0; p < kRecordRowCount; ++p) {
        const std::uint32_t old_time = before.TimeTable[p][s];
        const std::uint32_t expected = old_time != 0 && best != 0 && best < old_time ? best : old_time;
        if (after.TimeTable[p][s] != expected) return "a record row does not hold the best time\n";
      }
    }
    for (int p = kRecordRowCount; p < kPlayerCount; ++p)
      if (after.TimeTable[p] != before.TimeTable[p]) return "the record rows' update changed another row\n";
    return {};
  }

  // Rows 0 to 9 stay; a row whose ordering total is 0 stays too and splits
  // the rest into runs, each of which ends up stably sorted by its total.
  static std::string OrderProblems(const Book& before, const Book& after) {
    struct Row {
      std::uint32_t total;
      TimeRow times;
      PlayerName name;
    };
    std::vector<Row> expected;
    for (int p = 0; p < kPlayerCount; ++p)
      expected.push_back({OrderingTotal(before.TimeTable[p]), before.TimeTable[p], before.PlayerNames[p]});
    auto by_total = [](const Row& a, const Row& b) { return a.total < b.total; };
    int start = kPinnedRowCount;
    for (int p = kPinnedRowCount; p <= kPlayerCount; ++p) {
      if (p < kPlayerCount && expected[p].total != 0) continue;
      std::stable_sort(expected.begin() + start, expected.begin() + p, by_total);
      start = p + 1;
    }
    for (int p = 0; p < kPlayerCount; ++p)
      if (after.TimeTable[p] != expected[p].times || after.PlayerNames[p] != expected[p].name)
        return "row " + std::to_string(p) + " is not where the ordering puts it\n";
    if (after.ShowPresets != before.ShowPresets) return "the ordering moved the presets\n";
    return {};
  }

  testing::TempDir scratch_;
};

}  // namespace varnatek::fuzz
