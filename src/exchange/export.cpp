// The export: one pass over the book into one string, numbers written with
// std::to_chars, so that a whole book costs little more than the bytes it
// writes.
#include "exchange/export.h"

#include <charconv>

#include "book/script_form.h"
#include "exchange/ranking.h"
#include "times/slots.h"

namespace varnatek {
namespace {

constexpr char kCsvLineEnd[] = "\r\n";

void AppendNumber(std::string& out, std::uint64_t number) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, result.ptr);
}

// A CSV field: quoted when it holds a comma, a quote or a line end, with
// each quote doubled.
void AppendCsvField(std::string& out, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A JSON string: quotes, backslashes and control characters escaped; the
// text is UTF-8 already (the one form's names are).
void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

bool HasTime(const TimeRow& row) {
  for (int slot = 0; slot < kLevelCount; ++slot)
    if (row[slot] != 0) return true;
  return false;
}

bool IsListed(const Book& book, int row) {
  return !NameText(book.PlayerNames[row]).empty() || HasTime(book.TimeTable[row]);
}

struct Sums {
  std::uint32_t internal, olp, total;
};
Sums SumsOf(const TimeRow& row) {
  return {PenalisedSum(row, kInternalLevels), PenalisedSum(row, kOlpLevels), PenalisedSum(row, kAllLevels)};
}

std::string PlayersCsv(const Book& book) {
  std::string out;
  out.reserve(64 * 1024);
  out += "row,name";
  for (int level = 0; level < kLevelCount; ++level) {
    out += ',';
    out += ScriptLevel(level);
  }
  out += ",internal,olp,total";
  out += kCsvLineEnd;
  for (int row = 0; row < kPlayerCount; ++row) {
    if (!IsListed(book, row)) continue;
    const TimeRow& times = book.TimeTable[row];
    AppendNumber(out, row + 1);
    out += ',';
    AppendCsvField(out, ScriptName(book.PlayerNames[row]));
    for (int level = 0; level < kLevelCount; ++level) {
      out += ',';
      if (times[level] != 0) AppendNumber(out, times[level]);
    }
    const Sums sums = SumsOf(times);
    for (const std::uint32_t sum : {sums.internal, sums.olp, sums.total}) {
      out += ',';
      AppendNumber(out, sum);
    }
    out += kCsvLineEnd;
  }
  return out;
}

void AppendJsonVersion(std::string& out, std::string_view version) {
  out += "{\"version\":";
  AppendJsonString(out, version);
}

std::string PlayersJson(const Book& book, std::string_view version) {
  std::string out;
  out.reserve(64 * 1024);
  AppendJsonVersion(out, version);
  out += ",\"levels\":[";
  for (int level = 0; level < kLevelCount; ++level) {
    if (level > 0) out += ',';
    out += "{\"number\":";
    AppendNumber(out, level + 1);
    out += ",\"label\":";
    AppendJsonString(out, ScriptLevel(level));
    out += '}';
  }
  out += "],\"players\":[";
  bool first = true;
  for (int row = 0; row < kPlayerCount; ++row) {
    if (!IsListed(book, row)) continue;
    const TimeRow& times = book.TimeTable[row];
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"row\":";
    AppendNumber(out, row + 1);
    out += ",\"name\":";
    AppendJsonString(out, ScriptName(book.PlayerNames[row]));
    out += ",\"times\":[";
    for (int level = 0; level < kLevelCount; ++level) {
      if (level > 0) out += ',';
      if (times[level] != 0)
        AppendNumber(out, times[level]);
      else
        out += "null";
    }
    const Sums sums = SumsOf(times);
    out += "],\"internal\":";
    AppendNumber(out, sums.internal);
    out += ",\"olp\":";
    AppendNumber(out, sums.olp);
    out += ",\"total\":";
    AppendNumber(out, sums.total);
    out += '}';
  }
  out += "\n]}\n";
  return out;
}

constexpr char kRankingCsvHeader[] = "rank,name,time,difference";

void AppendRankingCsvRow(std::string& out, const Book& book, const RankedPlayer& place) {
  if (place.rank) AppendNumber(out, *place.rank);
  out += ',';
  AppendCsvField(out, ScriptName(book.PlayerNames[place.row]));
  out += ',';
  AppendNumber(out, place.time);
  out += ',';
  if (place.difference) AppendCsvField(out, *place.difference);
  out += kCsvLineEnd;
}

void AppendRankingJson(std::string& out, const Book& book, const std::vector<RankedPlayer>& ranking) {
  out += '[';
  bool first = true;
  for (const RankedPlayer& place : ranking) {
    out += first ? "\n" : ",\n";
    first = false;
    out += "{\"rank\":";
    if (place.rank)
      AppendNumber(out, *place.rank);
    else
      out += "null";
    out += ",\"name\":";
    AppendJsonString(out, ScriptName(book.PlayerNames[place.row]));
    out += ",\"time\":";
    AppendNumber(out, place.time);
    out += ",\"difference\":";
    if (place.difference)
      AppendJsonString(out, *place.difference);
    else
      out += "null";
    out += '}';
  }
  out += first ? "]" : "\n]";
}

// The two total rankings, each by the name of its part.
struct TotalRanking {
  const char* name;
  int slot;
};
constexpr TotalRanking kTotalRankings[] = {{"internal", kInternalTotalSlot}, {"olp", kOlpTotalSlot}};

}  // namespace

std::string ExportPlayers(const Book& book, ExportFormat format, std::string_view version) {
  return format == ExportFormat::kCsv ? PlayersCsv(book) : PlayersJson(book, version);
}

std::vector<RankedPlayer> RankAllPlayers(const Book& book, int slot) {
  Book everyone = book;
  everyone.ShowPresets[0].fill(1);
  everyone.CurrentLevel = static_cast<std::uint8_t>(slot);
  Session session;
  RankCurrentLevel(everyone, session);

  std::vector<RankedPlayer> ranking;
  int rank = 1;
  const std::uint32_t leader_time = everyone.TimeTable[session.RankingOrder[0]][slot];
  for (const std::uint8_t row : session.RankingOrder) {
    const std::uint32_t time = everyone.TimeTable[row][slot];
    // The rows with a time stand first in the order.
    if (time == 0) break;
    RankedPlayer place;
    place.row = row;
    place.time = time;
    if (row >= kRecordRowCount) place.rank = rank++;
    if (!ranking.empty()) {
      const std::string text = RankingDifference(time, leader_time);
      place.difference = text.substr(text.find_first_not_of(' '));
    }
    ranking.push_back(std::move(place));
  }
  return ranking;
}

std::string ExportLevelRanking(const Book& book, int level, ExportFormat format, std::string_view version) {
  const std::vector<RankedPlayer> ranking = RankAllPlayers(book, level);
  std::string out;
  if (format == ExportFormat::kCsv) {
    out = std::string(kRankingCsvHeader) + kCsvLineEnd;
    for (const RankedPlayer& place : ranking) AppendRankingCsvRow(out, book, place);
    return out;
  }
  AppendJsonVersion(out, version);
  out += ",\"number\":";
  AppendNumber(out, level + 1);
  out += ",\"heading\":";
  AppendJsonString(out, ScriptLevel(level));
  out += ",\"ranking\":";
  AppendRankingJson(out, book, ranking);
  out += "}\n";
  return out;
}

std::string ExportTotalRankings(const Book& book, ExportFormat format, std::string_view version) {
  std::string out;
  if (format == ExportFormat::kCsv) {
    out = std::string("total,") + kRankingCsvHeader + kCsvLineEnd;
    for (const TotalRanking& total : kTotalRankings)
      for (const RankedPlayer& place : RankAllPlayers(book, total.slot)) {
        out += total.name;
        out += ',';
        AppendRankingCsvRow(out, book, place);
      }
    return out;
  }
  AppendJsonVersion(out, version);
  for (const TotalRanking& total : kTotalRankings) {
    out += ",\"";
    out += total.name;
    out += "\":";
    AppendRankingJson(out, book, RankAllPlayers(book, total.slot));
  }
  out += "}\n";
  return out;
}

}  // namespace varnatek
