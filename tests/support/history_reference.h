// The history line read the plain way, field by field as the format says,
// to check the program's reader against: the fields split at every tab
// with find, each cause's word compared in turn, a time taken loosely and
// kept only where it writes back to its own text, a moment read without
// anything remembered from the line before. The program's reader is faster
// (eight bytes a step, a moment's hour taken from the line before, a plain
// name counted by its bytes); it must take and give exactly what this one
// does.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/history.h"
#include "book/script_form.h"
#include "times/level_text.h"

namespace varnatek::testing {

// A time's text read loosely (digits in up to three fields before a dot
// and two digits after it), and kept only where it is the text ScriptTime
// writes for the value.
inline std::optional<std::uint32_t> PlainTimeText(std::string_view text) {
  if (text == "DNF") return 0u;
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos || text.size() > 24) return std::nullopt;
  std::uint64_t total = 0;
  std::size_t fields = 0;
  for (std::size_t start = 0; start <= dot;) {
    std::size_t end = text.find(':', start);
    if (end == std::string_view::npos || end > dot) end = dot;
    std::uint64_t value = 0;
    const auto [at, error] = std::from_chars(text.data() + start, text.data() + end, value);
    if (error != std::errc() || at != text.data() + end || ++fields > 3) return std::nullopt;
    total = total * 60 + value;
    start = end + 1;
  }
  std::uint64_t hundredths = 0;
  const auto [at, error] = std::from_chars(text.data() + dot + 1, text.data() + text.size(), hundredths);
  if (error != std::errc() || at != text.data() + text.size()) return std::nullopt;
  total = total * 100 + hundredths;
  if (total == 0 || total > UINT32_MAX) return std::nullopt;
  if (ScriptTime(static_cast<std::uint32_t>(total)) != text) return std::nullopt;
  return static_cast<std::uint32_t>(total);
}

inline std::optional<HistoryLine> PlainHistoryLine(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(
        line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  if (fields.size() != 6) return std::nullopt;
  HistoryLine read;
  read.when_text = fields[0];
  read.level_text = fields[1];
  read.name_text = fields[2];
  read.old_text = fields[3];
  read.new_text = fields[4];
  read.cause_text = fields[5];
  const auto moment = ParseScriptWhen(fields[0]);
  if (!moment) return std::nullopt;
  read.moment = *moment;
  bool known = false;
  for (int cause = 0; cause <= static_cast<int>(ChangeCause::kRecord) && !known; ++cause)
    if (CauseWord(static_cast<ChangeCause>(cause)) == fields[5]) {
      read.cause = static_cast<ChangeCause>(cause);
      known = true;
    }
  const auto name = NameFromScript(fields[2]);
  if (!known || !name) return std::nullopt;
  read.name_length = name->size();
  if (read.cause == ChangeCause::kRenamed) {
    const auto old_name = NameFromScript(fields[3]);
    if (!fields[1].empty() || !old_name || fields[4] != fields[2]) return std::nullopt;
    read.old_name_length = old_name->size();
    return read;
  }
  read.level = ParseLevelHeading(fields[1]);
  const auto old_time = PlainTimeText(fields[3]);
  const auto new_time = PlainTimeText(fields[4]);
  if (!read.level || !old_time || !new_time) return std::nullopt;
  read.old_time = *old_time;
  read.new_time = *new_time;
  return read;
}

// Where the two readings of one line differ: empty where they agree.
inline std::string HistoryLineDifference(const std::optional<HistoryLine>& read,
                                         const std::optional<HistoryLine>& plain) {
  if (read.has_value() != plain.has_value()) return read ? "taken, where it is no entry" : "not taken";
  if (!read) return {};
  const auto same_text = [](std::string_view a, std::string_view b) {
    return a.data() == b.data() && a.size() == b.size();
  };
  if (!same_text(read->when_text, plain->when_text) || !same_text(read->level_text, plain->level_text) ||
      !same_text(read->name_text, plain->name_text) || !same_text(read->old_text, plain->old_text) ||
      !same_text(read->new_text, plain->new_text) || !same_text(read->cause_text, plain->cause_text))
    return "split elsewhere";
  if (read->moment.when != plain->moment.when || read->moment.utc_offset != plain->moment.utc_offset ||
      read->moment.millisecond != plain->moment.millisecond)
    return "another moment";
  if (read->cause != plain->cause || read->level != plain->level || read->old_time != plain->old_time ||
      read->new_time != plain->new_time)
    return "another cause, level or time";
  if (read->name_length != plain->name_length || read->old_name_length != plain->old_name_length)
    return "another name length";
  return {};
}

}  // namespace varnatek::testing
