// Any bytes as the story of a book: saves that set, better, worsen and
// remove times and rename players, each save a moment (to the millisecond,
// in whole seconds, or the same as the last), written as the history a save
// writes it, and replayed back from the book it ends with, as the site does.
// The replay never fails; each level's records follow one another, every
// fall beats the record before it, and, where the history tells who is who
// (no two players share a name at any point), the records after each save
// are the model's, no save that bettered a record is left without its fall,
// and an address once given leads to its player in every later publish.
// Whatever the history, the addresses are each one player's.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/history.h"
#include "site/compact_history.h"
#include "site/record_history.h"
#include "site/site_pages.h"

namespace varnatek::fuzz {

class ReplayHarness {
 public:
  std::string Run(std::span<const std::uint8_t> bytes) {
    bytes_ = bytes;
    at_ = 0;
    problems_.clear();
    Book book = MakeDefaultBook();
    // A few players on the site before the history, under names whose
    // addresses differ.
    for (int row = kFirstRow; row < kFirstRow + kRows; ++row) {
      if (Next() % 4 != 0) continue;
      SetName(book.PlayerNames[row], "Early" + std::to_string(row));
      for (int level = 0; level < kLevels; ++level)
        if (Next() % 2 != 0) book.TimeTable[row][level] = Time();
    }
    std::vector<HistoryEntry> entries;
    std::vector<Save> saves;  // one for each run of equal moments, with the book after it
    std::vector<std::size_t> save_ends;
    Save start{{}, book};
    ScriptMoment moment{1797959051, 3600, kWholeSecond};
    bool ambiguous = false;
    while (at_ < bytes_.size() && saves.size() < kMostSaves) {
      const bool same_moment = !entries.empty() && Next() % 4 == 0;
      if (!same_moment) moment = Later(moment);
      const std::size_t before = entries.size();
      MakeSave(book, moment, entries, ambiguous);
      if (entries.size() == before) continue;  // a save that changed nothing writes nothing
      if (same_moment && !saves.empty() && SameMoment(saves.back().moment, moment)) {
        saves.back().book = book;
        save_ends.back() = entries.size();
      } else {
        saves.push_back({moment, book});
        save_ends.push_back(entries.size());
      }
    }
    // Now and then, entries no book holds: a history that is not the
    // book's whole story.
    if (Next() % 8 == 1) {
      entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(Next() % (entries.size() + 1)),
                     {moment.when, moment.utc_offset, ChangeCause::kImport, Next() % kLevels,
                      kNames[Next() % std::size(kNames)], "", Time(), Time(), moment.millisecond});
      ambiguous = true;
    }

    const RecordHistory history = ReplayHistory(book, entries);
    CheckSteps(history);
    CheckAddresses(history, book);
    if (!ambiguous && history.present) {
      CheckAgainstModel(history, start, saves);
      // An earlier publish or two, after a save the input picks and after
      // the one before the last: each address it gave still leads to its row.
      if (saves.size() > 1) {
        for (const std::size_t k :
             {static_cast<std::size_t>(Next()) % (saves.size() - 1), saves.size() - 2}) {
          const std::span<const HistoryEntry> prefix(entries.data(), save_ends[k]);
          CheckAddressesKept(ReplayHistory(saves[k].book, prefix).addresses, history.addresses, k);
          CheckOnward(book, entries, saves[k].book, save_ends[k], history, k);
        }
      }
    }
    return problems_;
  }

 private:
  static constexpr int kFirstRow = 0;  // the record rows are among them
  static constexpr int kRows = 10;
  static constexpr int kLevels = 3;
  static constexpr std::size_t kMostSaves = 16;
  // Names whose addresses meet: letters in other cases, none at all, a
  // default name, one like a default name's address, and none.
  static constexpr const char* kNames[] = {"Ayla", "ayla",     "AYLA",    "Bob", "!!",
                                           "??",   "Player 3", "player3", "Zed", ""};

  struct Save {
    ScriptMoment moment;
    Book book;
  };

  std::uint8_t Next() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  // Few distinct times, so that equal times are common.
  std::uint32_t Time() { return 1000 + 100 * (Next() % 6); }

  static bool SameMoment(const ScriptMoment& a, const ScriptMoment& b) {
    return a.when == b.when && a.millisecond == b.millisecond && a.utc_offset == b.utc_offset;
  }

  // A moment after the last: the next whole second (in the old whole-second
  // form or not), or a later millisecond of the same second.
  ScriptMoment Later(ScriptMoment moment) {
    const std::uint8_t form = Next();
    const int millisecond = moment.millisecond < 0 ? 0 : moment.millisecond;
    if (form % 3 == 0 || millisecond + 1 + form / 3 % 50 > 999) {
      ++moment.when;
      moment.millisecond = form % 2 == 0 ? kWholeSecond : form / 2 % 1000;
    } else {
      moment.millisecond = millisecond + 1 + form / 3 % 50;
    }
    return moment;
  }

  // One save: a few changes, each slot and each name at most once, written
  // in the order they were made, each time under the name its player had
  // then.
  void MakeSave(Book& book, const ScriptMoment& moment, std::vector<HistoryEntry>& entries, bool& ambiguous) {
    std::set<std::pair<int, int>> slots;
    std::set<int> renamed;
    for (int count = 1 + Next() % 4; count > 0; --count) {
      const std::uint8_t op = Next();
      const int row = kFirstRow + Next() % kRows;
      HistoryEntry entry{moment.when, moment.utc_offset, ChangeCause::kImport, std::nullopt, "", "", 0,
                         0,           moment.millisecond};
      if (op % 4 == 3) {
        if (!renamed.insert(row).second) continue;
        const std::string name = kNames[Next() % std::size(kNames)];
        const std::string old_name(NameText(book.PlayerNames[row]));
        if (name == old_name) continue;
        SetName(book.PlayerNames[row], name);
        entry.cause = ChangeCause::kRenamed;
        entry.name = name;
        entry.old_name = old_name;
      } else {
        const int level = Next() % kLevels;
        if (!slots.insert({row, level}).second) continue;
        std::uint32_t& time = book.TimeTable[row][level];
        const std::uint32_t old_time = time;
        time = op % 4 == 2 ? 0 : Time();
        if (time == old_time) continue;
        entry.level = level;
        entry.name = NameText(book.PlayerNames[row]);
        entry.old_time = old_time;
        entry.new_time = time;
      }
      entries.push_back(std::move(entry));
      // Only these rows change, and the other rows' default names are none
      // of kNames.
      for (int a = kFirstRow; a < kFirstRow + kRows; ++a)
        for (int b = a + 1; b < kFirstRow + kRows; ++b)
          if (NameText(book.PlayerNames[a]) == NameText(book.PlayerNames[b])) ambiguous = true;
    }
  }

  static std::uint32_t BestOf(const Book& book, int level) {
    std::uint32_t best = 0;
    for (int row = 0; row < kPlayerCount; ++row) {
      const std::uint32_t time = book.TimeTable[row][level];
      if (time != 0 && (best == 0 || time < best)) best = time;
    }
    return best;
  }

  void Problem(const std::string& text) { problems_ += text + "\n"; }

  // Each step's record before it is the one the step before left, and a
  // fall beats the record before it.
  void CheckSteps(const RecordHistory& history) {
    for (int level = 0; level < kLevelCount; ++level) {
      LevelRecord last = history.start[level];
      for (const RecordStep& step : history.steps[level]) {
        if (step.was != last)
          Problem("a step of level " + std::to_string(level) + " was not the record before it");
        last = step.record;
      }
    }
    for (const RecordFall& fall : RecordFalls(history))
      if (fall.step->record.time == 0 ||
          (fall.step->was.time != 0 && fall.step->record.time >= fall.step->was.time))
        Problem("a fall of level " + std::to_string(fall.level) + " does not beat the record before it");
  }

  // Every row on the site has an address, and no address is two players'.
  void CheckAddresses(const RecordHistory& history, const Book& book) {
    std::set<std::string> given;
    for (int row = 0; row < kPlayerCount; ++row) {
      const std::string& address = history.addresses.rows[row];
      const bool paged = !NameText(book.PlayerNames[row]).empty() && RowInUse(book, row);
      if (paged == address.empty())
        Problem("row " + std::to_string(row) + " is on the site without an address, or off it with one");
      if (!address.empty() && !given.insert(address).second)
        Problem("the address " + address + " is given twice");
    }
    for (const FormerAddress& former : history.addresses.former) {
      if (!given.insert(former.address).second)
        Problem("the former address " + former.address + " is in use");
      if (history.addresses.rows[former.row].empty())
        Problem("the former address " + former.address + " leads nowhere");
    }
  }

  // The records after each save are the model's, and each save that
  // bettered a level's record (or set its first time) has its fall there.
  void CheckAgainstModel(const RecordHistory& history, const Save& start, const std::vector<Save>& saves) {
    const std::vector<RecordFall> falls = RecordFalls(history);
    for (int level = 0; level < kLevels; ++level) {
      std::uint32_t before = BestOf(start.book, level);
      if (history.start[level].time != before)
        Problem("level " + std::to_string(level) + " starts on another record");
      std::size_t step = 0;
      LevelRecord replayed = history.start[level];
      for (const Save& save : saves) {
        const std::uint32_t best = BestOf(save.book, level);
        while (step < history.steps[level].size() &&
               SameMoment(history.steps[level][step].moment, save.moment))
          replayed = history.steps[level][step++].record;
        if (replayed.time != best)
          Problem("after the save at " + ScriptWhen(save.moment) + " level " + std::to_string(level) +
                  " holds " + std::to_string(replayed.time) + ", not " + std::to_string(best));
        const bool fell = best != 0 && (before == 0 || best < before);
        const auto found = std::count_if(falls.begin(), falls.end(), [&](const RecordFall& fall) {
          return fall.level == level && SameMoment(fall.step->moment, save.moment) &&
                 fall.step->record.time == best && fall.step->was.time == before;
        });
        const auto any = std::count_if(falls.begin(), falls.end(), [&](const RecordFall& fall) {
          return fall.level == level && SameMoment(fall.step->moment, save.moment);
        });
        if (fell && found != 1)
          Problem("the fall of level " + std::to_string(level) + " at " + ScriptWhen(save.moment) +
                  " is left out");
        if (!fell && any != 0)
          Problem("a fall of level " + std::to_string(level) + " at " + ScriptWhen(save.moment) +
                  " that was none");
        before = best;
      }
      if (step != history.steps[level].size())
        Problem("a step of level " + std::to_string(level) + " at no save");
    }
  }

  // An address an earlier publish gave a row still leads to that row: its
  // own, or a former one of it.
  // The replay of the saves up to save, gone on from with the rest: where
  // it goes on, the site is the whole replay's.
  void CheckOnward(const Book& book, std::span<const HistoryEntry> entries, const Book& then, std::size_t end,
                   const RecordHistory& whole, std::size_t save) {
    CompactHistory before = Compact(entries.first(end));
    ReplayCarry carry;
    RecordHistory onward = ReplayHistory(then, before, &carry);
    CompactHistory rest = Compact(entries.subspan(end));
    if (ReplayOnward(book, rest, carry, onward) &&
        BuildReplayedSite(book, onward, "t") != BuildReplayedSite(book, whole, "t"))
      Problem("the replay gone on from save " + std::to_string(save) + " is not the whole replay's site");
  }

  void CheckAddressesKept(const PlayerAddresses& earlier, const PlayerAddresses& now, std::size_t save) {
    std::map<std::string, int> leads;
    for (int row = 0; row < kPlayerCount; ++row)
      if (!now.rows[row].empty()) leads[now.rows[row]] = row;
    for (const FormerAddress& former : now.former) leads[former.address] = former.row;
    for (int row = 0; row < kPlayerCount; ++row) {
      const std::string& address = earlier.rows[row];
      if (address.empty() || now.rows[row].empty()) continue;  // a row no longer on the site leads nowhere
      const auto it = leads.find(address);
      if (it == leads.end() || it->second != row)
        Problem("the address " + address + " of row " + std::to_string(row) + " after save " +
                std::to_string(save) + " no longer leads to it");
    }
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  std::string problems_;
};

}  // namespace varnatek::fuzz
