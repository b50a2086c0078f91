// The export: one pass over the book into one string made room for at the
// start, numbers written two digits at a time, so that a whole book costs
// little more than the bytes it writes.
#include "exchange/export.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "book/script_form.h"
#include "exchange/ranking.h"
#include "times/slots.h"

namespace varnatek {
namespace {

constexpr std::string_view kCsvLineEnd = "\r\n";

// The text being made, written through a cursor into room made beforehand:
// each writer asks for room for what it writes at most, so that a number or
// a comma costs a few stores and no check of the string's size.
class Output {
 public:
  void Room(std::size_t bytes) {
    const std::size_t used = Used();
    if (text_.size() - used >= bytes) return;
    text_.resize(std::max(text_.size() * 2, used + bytes));
    at_ = text_.data() + used;
  }
  void Put(char c) { *at_++ = c; }
  void Put(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  // Up to 20 digits, two at a time.
  void Number(std::uint64_t number) {
    static constexpr char kPairs[] =
        "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
        "505152535455565758596061626364656667686970717273747576777879808182838485868788899091929394959697989"
        "9";
    int digits = 1;
    for (std::uint64_t bound = 10; digits < 20 && number >= bound; bound *= 10) ++digits;
    char* p = at_ + digits;
    while (number >= 100) {
      p -= 2;
      std::memcpy(p, kPairs + 2 * (number % 100), 2);
      number /= 100;
    }
    if (number >= 10) {
      std::memcpy(p - 2, kPairs + 2 * number, 2);
    } else {
      p[-1] = static_cast<char>('0' + number);
    }
    at_ += digits;
  }
  // What put writes at the cursor, in room for at most room bytes; put
  // returns the end of what it wrote.
  template <typename Writer>
  void Write(std::size_t room, Writer put) {
    Room(room);
    at_ = put(at_);
  }
  std::string Take() {
    text_.resize(Used());
    return std::move(text_);
  }

 private:
  std::size_t Used() const { return static_cast<std::size_t>(at_ - text_.data()); }
  std::string text_;
  char* at_ = text_.data();
};

// The most a number, a name field or a line of fixed words takes.
constexpr std::size_t kNumberRoom = 21;
constexpr std::size_t kFieldRoom = 2 * kNameMaxLength * 4 + 2;
constexpr std::size_t kRowRoom = (kLevelCount + 4) * (kNumberRoom + 8) + kFieldRoom + 64;

// A CSV field and a JSON string in the script form's escaping, each with
// the room it takes at most.
void AppendCsvField(Output& out, std::string_view text) {
  out.Write(CsvFieldRoom(text.size()), [&](char* at) { return PutCsvField(at, text); });
}

void AppendJsonString(Output& out, std::string_view text) {
  out.Write(JsonStringRoom(text.size()), [&](char* at) { return PutJsonString(at, text); });
}

// The record rows hold reference records, not a player's runs: the CSV's
// last column says so ("1", else "0") and the JSON's "record".
bool IsRecordRow(int row) { return row < kRecordRowCount; }
void AppendCsvRecord(Output& out, int row) { out.Put(IsRecordRow(row) ? ",1" : ",0"); }
void AppendJsonRecord(Output& out, int row) {
  out.Put(IsRecordRow(row) ? ",\"record\":true" : ",\"record\":false");
}

bool IsListed(const Book& book, ExportRows rows, int row) {
  return rows == ExportRows::kAll || RowInUse(book, row);
}

struct Sums {
  std::uint32_t internal, olp, total;
};
Sums SumsOf(const TimeRow& row) {
  return {PenalisedSum(row, kInternalLevels), PenalisedSum(row, kOlpLevels), PenalisedSum(row, kAllLevels)};
}

// The header rows' level columns, made once.
const std::string& LevelColumns() {
  static const std::string columns = [] {
    std::string text;
    for (int level = 0; level < kLevelCount; ++level) text += "," + ScriptLevel(level);
    return text;
  }();
  return columns;
}

// Room for a whole book of players with every level timed made at once, so
// that the text is never moved while it grows.
constexpr std::size_t kBookRoom = 100 * 1024;

std::string PlayersCsv(const Book& book, ExportRows rows) {
  Output out;
  out.Room(kBookRoom);
  out.Room(LevelColumns().size() + 64);
  out.Put("row,name");
  out.Put(LevelColumns());
  out.Put(",internal,olp,total,record");
  out.Put(kCsvLineEnd);
  for (int row = 0; row < kPlayerCount; ++row) {
    if (!IsListed(book, rows, row)) continue;
    const TimeRow& times = book.TimeTable[row];
    out.Room(kRowRoom);
    out.Number(row + 1);
    out.Put(',');
    AppendCsvField(out, ScriptName(book.PlayerNames[row]));
    for (int level = 0; level < kLevelCount; ++level) {
      out.Put(',');
      if (times[level] != 0) out.Number(times[level]);
    }
    const Sums sums = SumsOf(times);
    for (const std::uint32_t sum : {sums.internal, sums.olp, sums.total}) {
      out.Put(',');
      out.Number(sum);
    }
    AppendCsvRecord(out, row);
    out.Put(kCsvLineEnd);
  }
  return out.Take();
}

// The JSON document's levels, made once: ',"levels":[{"number":1,"label":"1 INT"},...'.
const std::string& LevelsJson() {
  static const std::string levels = [] {
    Output out;
    out.Room(16);
    out.Put(",\"levels\":[");
    for (int level = 0; level < kLevelCount; ++level) {
      out.Room(64);
      if (level > 0) out.Put(',');
      out.Put("{\"number\":");
      out.Number(static_cast<std::uint64_t>(level + 1));
      out.Put(",\"label\":");
      AppendJsonString(out, ScriptLevel(level));
      out.Put('}');
    }
    return out.Take();
  }();
  return levels;
}

// The document's first fields: the form's version and the program's.
void AppendJsonVersion(Output& out, std::string_view program) {
  out.Room(32);
  out.Put("{\"version\":");
  out.Number(kExportFormatVersion);
  out.Put(",\"program\":");
  AppendJsonString(out, program);
}

std::string PlayersJson(const Book& book, ExportRows rows, std::string_view program) {
  Output out;
  out.Room(kBookRoom);
  AppendJsonVersion(out, program);
  out.Room(LevelsJson().size());
  out.Put(LevelsJson());
  out.Room(16);
  out.Put("],\"players\":[");
  bool first = true;
  for (int row = 0; row < kPlayerCount; ++row) {
    if (!IsListed(book, rows, row)) continue;
    const TimeRow& times = book.TimeTable[row];
    out.Room(kRowRoom);
    out.Put(first ? "\n" : ",\n");
    first = false;
    out.Put("{\"row\":");
    out.Number(row + 1);
    out.Put(",\"name\":");
    AppendJsonString(out, ScriptName(book.PlayerNames[row]));
    AppendJsonRecord(out, row);
    out.Put(",\"times\":[");
    for (int level = 0; level < kLevelCount; ++level) {
      if (level > 0) out.Put(',');
      if (times[level] != 0)
        out.Number(times[level]);
      else
        out.Put("null");
    }
    const Sums sums = SumsOf(times);
    out.Put("],\"internal\":");
    out.Number(sums.internal);
    out.Put(",\"olp\":");
    out.Number(sums.olp);
    out.Put(",\"total\":");
    out.Number(sums.total);
    out.Put('}');
  }
  out.Room(8);
  out.Put("\n]}\n");
  return out.Take();
}

constexpr std::string_view kRankingCsvHeader = "rank,row,name,time,difference,record";
constexpr std::size_t kPlaceRoom = 5 * kNumberRoom + 2 * kFieldRoom + 64;

// The entries of a ranking an export lists: its places, and with every row
// the rows after them too.
int ListedEntries(const Ranking& ranking, ExportRows rows) {
  return rows == ExportRows::kAll ? kPlayerCount : ranking.listed;
}

// Entry i of a ranking: a listed place, or a row without a time there, which
// has no rank, time or difference.
RankingPlace EntryOf(const Ranking& ranking, int entry) {
  if (entry < ranking.listed) return ranking.places[entry];
  RankingPlace unlisted;
  unlisted.row = ranking.order[entry];
  return unlisted;
}

void AppendRankingCsvRow(Output& out, const Book& book, const RankingPlace& place) {
  out.Room(kPlaceRoom);
  if (place.rank) out.Number(static_cast<std::uint64_t>(*place.rank));
  out.Put(',');
  out.Number(place.row + 1);
  out.Put(',');
  AppendCsvField(out, ScriptName(book.PlayerNames[place.row]));
  out.Put(',');
  if (place.time != 0) out.Number(place.time);
  out.Put(',');
  if (place.difference) out.Number(*place.difference);
  AppendCsvRecord(out, place.row);
  out.Put(kCsvLineEnd);
}

void AppendJsonNumber(Output& out, std::optional<std::uint64_t> number) {
  if (number)
    out.Number(*number);
  else
    out.Put("null");
}

void AppendRankingJson(Output& out, const Book& book, const Ranking& ranking, ExportRows rows) {
  out.Room(4);
  out.Put('[');
  const int entries = ListedEntries(ranking, rows);
  for (int entry = 0; entry < entries; ++entry) {
    const RankingPlace place = EntryOf(ranking, entry);
    out.Room(kPlaceRoom);
    out.Put(entry == 0 ? "\n" : ",\n");
    out.Put("{\"rank\":");
    AppendJsonNumber(out, place.rank);
    out.Put(",\"row\":");
    out.Number(place.row + 1);
    out.Put(",\"name\":");
    AppendJsonString(out, ScriptName(book.PlayerNames[place.row]));
    AppendJsonRecord(out, place.row);
    out.Room(kPlaceRoom);
    out.Put(",\"time\":");
    AppendJsonNumber(out, place.time != 0 ? std::optional<std::uint64_t>(place.time) : std::nullopt);
    out.Put(",\"difference\":");
    AppendJsonNumber(out, place.difference);
    out.Put('}');
  }
  out.Room(4);
  out.Put(entries == 0 ? "]" : "\n]");
}

// The two total rankings, each by the name of its part.
struct TotalRanking {
  std::string_view name;
  int slot;
};
constexpr TotalRanking kTotalRankings[] = {{"internal", kInternalTotalSlot}, {"olp", kOlpTotalSlot}};

}  // namespace

std::string ExportPlayers(const Book& book, ExportFormat format, ExportRows rows, std::string_view program) {
  return format == ExportFormat::kCsv ? PlayersCsv(book, rows) : PlayersJson(book, rows, program);
}

std::string ExportLevelRanking(const Book& book, int level, ExportFormat format, ExportRows rows,
                               std::string_view program) {
  const Ranking ranking = RankLevel(book, level, kEveryRow);
  Output out;
  if (format == ExportFormat::kCsv) {
    out.Room(64);
    out.Put(kRankingCsvHeader);
    out.Put(kCsvLineEnd);
    const int entries = ListedEntries(ranking, rows);
    for (int entry = 0; entry < entries; ++entry) AppendRankingCsvRow(out, book, EntryOf(ranking, entry));
    return out.Take();
  }
  AppendJsonVersion(out, program);
  out.Room(64);
  out.Put(",\"number\":");
  out.Number(static_cast<std::uint64_t>(level + 1));
  out.Put(",\"heading\":");
  AppendJsonString(out, ScriptLevel(level));
  out.Room(16);
  out.Put(",\"ranking\":");
  AppendRankingJson(out, book, ranking, rows);
  out.Room(4);
  out.Put("}\n");
  return out.Take();
}

std::string ExportTotalRankings(const Book& book, ExportFormat format, ExportRows rows,
                                std::string_view program) {
  Output out;
  if (format == ExportFormat::kCsv) {
    out.Room(64);
    out.Put("total,");
    out.Put(kRankingCsvHeader);
    out.Put(kCsvLineEnd);
    for (const TotalRanking& total : kTotalRankings) {
      const Ranking ranking = RankLevel(book, total.slot, kEveryRow);
      const int entries = ListedEntries(ranking, rows);
      for (int entry = 0; entry < entries; ++entry) {
        out.Room(16);
        out.Put(total.name);
        out.Put(',');
        AppendRankingCsvRow(out, book, EntryOf(ranking, entry));
      }
    }
    return out.Take();
  }
  AppendJsonVersion(out, program);
  for (const TotalRanking& total : kTotalRankings) {
    out.Room(16);
    out.Put(",\"");
    out.Put(total.name);
    out.Put("\":");
    AppendRankingJson(out, book, RankLevel(book, total.slot, kEveryRow), rows);
  }
  out.Room(4);
  out.Put("}\n");
  return out.Take();
}

}  // namespace varnatek
