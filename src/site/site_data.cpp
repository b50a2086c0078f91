// The site's feed and data.
#include "site/site_data.h"

#include <algorithm>

#include "book/script_form.h"
#include "site/html_writer.h"
#include "site/site_pages.h"
#include "site/site_pages_parts.h"
#include "site/step_chart.h"

namespace varnatek {
namespace {

// An element of the feed holding text, escaped as the pages' texts are.
void XmlElement(std::string& out, std::string_view tag, std::string_view text) {
  out += '<';
  out += tag;
  out += '>';
  AppendEscaped(out, text);
  out += "</";
  out += tag;
  out += ">\n";
}

void XmlLink(std::string& out, std::string_view href) {
  out += "<link rel=\"alternate\" type=\"text/html\" href=\"";
  AppendEscaped(out, href);
  out += "\"/>\n";
}

// A text in an id: its ASCII letters and digits as they are, other bytes as
// %XX.
std::string IdText(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string id;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.')
      id += c;
    else
      id += {'%', kHex[byte >> 4], kHex[byte & 15]};
  }
  return id;
}

// A moment in an id: its seconds since the epoch, and its millisecond where
// the history wrote one.
std::string IdMoment(const HistoryMoment& moment) {
  std::string text = std::to_string(moment.when);
  if (moment.millisecond >= 0) {
    const std::string digits = std::to_string(1000 + moment.millisecond);
    text += "." + digits.substr(1);
  }
  return text;
}

// The feed's ids stand for the book, by the moment of its history's first
// entry, and for nothing a publish can change (the title, the folder), so
// that a feed reader never takes a fall it has seen for a new one.
std::string FeedId(const RecordHistory& history) {
  return "tag:varnatek,2026:book-" + IdMoment(history.first);
}

// A level as a command line numbers it, 1 to 90.
std::string NumberText(int level) { return std::to_string(level + 1); }

std::string RecordLine(const LevelRecord& record) {
  return ScriptName(record.holder) + " " + ScriptTime(record.time);
}

void JsonTime(std::string& out, std::uint32_t time) { out += time == 0 ? "null" : std::to_string(time); }

// A row's key: the address of its page, null for a row without one.
void JsonKey(std::string& out, const SiteBook& site, int row) {
  if (row < 0 || site.slugs[row].empty())
    out += "null";
  else
    AppendJsonString(out, site.slugs[row]);
}

void JsonRanking(std::string& out, const SiteBook& site, const std::vector<RankedRow>& ranking) {
  out += '[';
  for (std::size_t i = 0; i < ranking.size(); ++i) {
    const RankedRow& line = ranking[i];
    out += i == 0 ? "\n{" : ",\n{";
    out += "\"rank\":" + (line.rank ? std::to_string(*line.rank) : "null");
    out += ",\"row\":" + std::to_string(line.row + 1) + ",\"player\":";
    JsonKey(out, site, line.row);
    out += ",\"name\":";
    AppendJsonString(out, ScriptName(NameText(site.book.PlayerNames[line.row])));
    out += ",\"time\":";
    JsonTime(out, line.time);
    out += ",\"difference\":" + (line.difference ? std::to_string(*line.difference) : "null");
    out += '}';
  }
  out += ']';
}

// A level's record: its time and everyone who holds it, in the order the
// site credits them (the players on it, or the record row alone where no
// player has it); null where no one has a time.
void JsonRecord(std::string& out, const SiteBook& site, const std::vector<RankedRow>& ranking) {
  if (ranking.empty()) {
    out += "null";
    return;
  }
  const std::uint32_t time = ranking.front().time;
  out += "{\"time\":" + std::to_string(time) + ",\"holders\":[";
  bool first = true;
  for (const RankedRow& line : ranking) {
    if (line.time != time) break;
    if (!line.rank && &line != &ranking.front()) continue;
    if (!first) out += ',';
    first = false;
    JsonKey(out, site, line.row);
    if (!line.rank) break;  // a record row leads: no player has the time
  }
  out += "]}";
}

// The players by their key: the row they stand in now, the name, the page
// (null for a record row without one), and the count of levels they have a
// time on.
void JsonPlayers(std::string& out, const SiteBook& site, const std::array<bool, kPlayerCount>& paged) {
  std::vector<int> rows;
  for (int row = 0; row < kPlayerCount; ++row)
    if (!site.slugs[row].empty()) rows.push_back(row);
  std::sort(rows.begin(), rows.end(), [&site](int a, int b) { return site.slugs[a] < site.slugs[b]; });
  out += '{';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = rows[i];
    const TimeRow& times = site.book.TimeTable[row];
    const auto played = std::count_if(times.begin(), times.begin() + kLevelCount,
                                      [](std::uint32_t time) { return time != 0; });
    out += i == 0 ? "\n" : ",\n";
    AppendJsonString(out, site.slugs[row]);
    out += ":{\"row\":" + std::to_string(row + 1) + ",\"name\":";
    AppendJsonString(out, ScriptName(NameText(site.book.PlayerNames[row])));
    out += ",\"page\":";
    if (paged[row])
      AppendJsonString(out, std::string(kSitePlayerFolder) + "/" + site.slugs[row] + ".html");
    else
      out += "null";
    out += ",\"played\":" + std::to_string(played) + "}";
  }
  out += '}';
}

}  // namespace

std::string HolderAnchor(const SiteBook& site, const std::array<bool, kPlayerCount>& paged, int level,
                         int row) {
  const std::vector<RankedRow>& ranking = site.levels[level];
  const bool placed =
      row >= 0 && paged[row] &&
      std::any_of(ranking.begin(), ranking.end(), [row](const RankedRow& line) { return line.row == row; });
  return placed ? "#" + site.slugs[row] : "";
}

std::string SiteFeed(const SiteBook& site, const RecordHistory& history,
                     const std::array<bool, kPlayerCount>& paged, std::string_view title) {
  const std::string id = FeedId(history);
  const std::vector<RecordFall> falls = RecordFalls(history);
  const HistoryMoment updated = falls.empty() ? history.last : falls.front().step->moment;
  std::string out =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
  XmlElement(out, "title", std::string(title) + ": new records");
  XmlElement(out, "id", id);
  XmlElement(out, "updated", ScriptWhen(updated));
  out += "<author>\n";
  XmlElement(out, "name", title);
  out += "</author>\n";
  XmlLink(out, kSiteHistoryPage);
  out += "<link rel=\"self\" type=\"application/atom+xml\" href=\"";
  out += kSiteFeed;
  out += "\"/>\n";
  // The summaries tell their moments as the pages do.
  OffsetsSeen offsets;
  for (std::size_t i = 0; i < falls.size() && i < kFeedEntryCount; ++i) offsets.Add(falls[i].step->moment);
  for (std::size_t i = 0; i < falls.size() && i < kFeedEntryCount; ++i) {
    const RecordStep& step = *falls[i].step;
    const int level = falls[i].level;
    const std::string when = ScriptWhen(step.moment);
    out += "<entry>\n";
    XmlElement(out, "title", ScriptLevel(level) + ": " + RecordLine(step.record));
    // One fall a level and save: the level, the moment and the holder name it
    // for good.
    XmlElement(out, "id",
               id + ":level-" + NumberText(level) + ":" + IdMoment(step.moment) + ":" +
                   IdText(ScriptName(step.record.holder)));
    XmlElement(out, "updated", when);
    XmlLink(out, LevelPagePath(level) + HolderAnchor(site, paged, level, step.row));
    XmlElement(out, "summary",
               ScriptLevel(level) + ": " + RecordLine(step.record) +
                   (step.was.time == 0 ? ", the first time" : ", was " + RecordLine(step.was)) + ", " +
                   MomentText(step.moment, offsets.Many()) + ".");
    out += "</entry>\n";
  }
  out += "</feed>\n";
  return out;
}

std::string SiteData(const SiteBook& site, const RecordHistory& history,
                     const std::array<bool, kPlayerCount>& paged, std::string_view title) {
  std::string out = "{\"version\":" + std::to_string(kSiteDataVersion) + ",\"title\":";
  AppendJsonString(out, ValidText(title));
  out += ",\"unit\":\"hundredths\",\n\"players\":";
  JsonPlayers(out, site, paged);
  out += ",\n\"levels\":[";
  for (int level = 0; level < kLevelCount; ++level) {
    out += level == 0 ? "\n" : ",\n";
    out += "{\"number\":" + NumberText(level) + ",\"heading\":";
    AppendJsonString(out, ScriptLevel(level));
    out += ",\"record\":";
    JsonRecord(out, site, site.levels[level]);
    out += ",\"ranking\":";
    JsonRanking(out, site, site.levels[level]);
    out += '}';
  }
  out += "],\n\"totals\":{";
  constexpr const char* kKeys[kTotalKindCount] = {"internal", "olp", "total"};
  for (int kind = 0; kind < kTotalKindCount; ++kind) {
    out += kind == 0 ? "\"" : ",\n\"";
    out += kKeys[kind];
    out += "\":";
    JsonRanking(out, site, pages::PlayersOf(site.total_rankings[kind]));  // as the index ranks them
  }
  out += "},\n\"records\":[";
  const std::vector<RecordFall> falls = RecordFalls(history);
  for (std::size_t i = 0; i < falls.size(); ++i) {
    const RecordStep& step = *falls[i].step;
    out += i == 0 ? "\n{\"when\":" : ",\n{\"when\":";
    AppendJsonString(out, ScriptWhen(step.moment));
    out += ",\"number\":" + NumberText(falls[i].level) + ",\"heading\":";
    AppendJsonString(out, ScriptLevel(falls[i].level));
    out += ",\"row\":" + (step.row >= 0 ? std::to_string(step.row + 1) : "null") + ",\"player\":";
    JsonKey(out, site, step.row);
    out += ",\"name\":";
    AppendJsonString(out, ScriptName(step.record.holder));
    out += ",\"time\":";
    JsonTime(out, step.record.time);
    out += ",\"was_player\":";
    JsonKey(out, site, step.was.time == 0 ? -1 : step.was_row);
    out += ",\"was_name\":";
    if (step.was.time == 0)
      out += "null";
    else
      AppendJsonString(out, ScriptName(step.was.holder));
    out += ",\"was_time\":";
    JsonTime(out, step.was.time);
    out += '}';
  }
  out += "]}\n";
  return out;
}

}  // namespace varnatek
