// The site's feed and data.
#include "site/site_data.h"

#include <algorithm>

#include "book/script_form.h"
#include "site/html_writer.h"
#include "site/site_pages.h"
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

// The feed's ids begin with the site's title, so that two sites' feeds do
// not share ids: its ASCII letters and digits as they are, other bytes as
// %XX.
std::string IdOf(std::string_view title) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string id = "tag:varnatek,2026:";
  for (const char c : title) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.')
      id += c;
    else
      id += {'%', kHex[byte >> 4], kHex[byte & 15]};
  }
  return id;
}

// A level as a command line numbers it, 1 to 90.
std::string NumberText(int level) { return std::to_string(level + 1); }

std::string RecordLine(const LevelRecord& record) {
  return ScriptName(record.holder) + " " + ScriptTime(record.time);
}

void JsonTime(std::string& out, std::uint32_t time) { out += time == 0 ? "null" : std::to_string(time); }

void JsonRanking(std::string& out, const SiteBook& site, const std::vector<RankedRow>& ranking) {
  out += '[';
  for (std::size_t i = 0; i < ranking.size(); ++i) {
    const RankedRow& line = ranking[i];
    out += i == 0 ? "\n{" : ",\n{";
    out += "\"rank\":" + (line.rank ? std::to_string(*line.rank) : "null");
    out += ",\"row\":" + std::to_string(line.row + 1) + ",\"name\":";
    AppendJsonString(out, ScriptName(NameText(site.book.PlayerNames[line.row])));
    out += ",\"time\":";
    JsonTime(out, line.time);
    out += ",\"difference\":" + (line.difference ? std::to_string(*line.difference) : "null");
    out += '}';
  }
  out += ']';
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
  const std::string id = IdOf(title);
  const std::vector<RecordFall> falls = RecordFalls(history);
  const HistoryMoment updated = falls.empty() ? history.last : falls.front().step->moment;
  std::string out =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
  XmlElement(out, "title", std::string(title) + ": new records");
  XmlElement(out, "id", id);
  XmlElement(out, "updated", ScriptWhen(updated.when, updated.utc_offset));
  out += "<author>\n";
  XmlElement(out, "name", title);
  out += "</author>\n";
  XmlLink(out, kSiteHistoryPage);
  out += "<link rel=\"self\" type=\"application/atom+xml\" href=\"";
  out += kSiteFeed;
  out += "\"/>\n";
  for (std::size_t i = 0; i < falls.size() && i < kFeedEntryCount; ++i) {
    const RecordStep& step = *falls[i].step;
    const int level = falls[i].level;
    const std::string when = ScriptWhen(step.moment.when, step.moment.utc_offset);
    out += "<entry>\n";
    XmlElement(out, "title", ScriptLevel(level) + ": " + RecordLine(step.record));
    // One fall a level and save: the level and the moment name it for good.
    XmlElement(out, "id", id + ":level-" + NumberText(level) + ":" + std::to_string(step.moment.when));
    XmlElement(out, "updated", when);
    XmlLink(out, LevelPagePath(level) + HolderAnchor(site, paged, level, step.row));
    XmlElement(out, "summary",
               ScriptLevel(level) + ": " + RecordLine(step.record) +
                   (step.was.time == 0 ? ", the first time" : ", was " + RecordLine(step.was)) + ", " +
                   MomentText(step.moment) + ".");
    out += "</entry>\n";
  }
  out += "</feed>\n";
  return out;
}

std::string SiteData(const SiteBook& site, const RecordHistory& history, std::string_view title) {
  std::string out = "{\"version\":" + std::to_string(kSiteDataVersion) + ",\"title\":";
  AppendJsonString(out, ValidText(title));
  out += ",\n\"levels\":[";
  for (int level = 0; level < kLevelCount; ++level) {
    out += level == 0 ? "\n" : ",\n";
    out += "{\"number\":" + NumberText(level) + ",\"label\":";
    AppendJsonString(out, ScriptLevel(level));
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
    JsonRanking(out, site, site.total_rankings[kind]);
  }
  out += "},\n\"records\":[";
  const std::vector<RecordFall> falls = RecordFalls(history);
  for (std::size_t i = 0; i < falls.size(); ++i) {
    const RecordStep& step = *falls[i].step;
    out += i == 0 ? "\n{\"when\":" : ",\n{\"when\":";
    AppendJsonString(out, ScriptWhen(step.moment.when, step.moment.utc_offset));
    out += ",\"number\":" + NumberText(falls[i].level) + ",\"label\":";
    AppendJsonString(out, ScriptLevel(falls[i].level));
    out += ",\"row\":" + (step.row >= 0 ? std::to_string(step.row + 1) : "null") + ",\"name\":";
    AppendJsonString(out, ScriptName(step.record.holder));
    out += ",\"time\":";
    JsonTime(out, step.record.time);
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
