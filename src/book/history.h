// The book's history, varnatek.log in the book directory: one entry for each
// time a save changed, appended after the store file is in place and never
// rewritten. A line cut short by a crash, or one that is not an entry, is
// skipped when the file is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "book/script_form.h"
#include "book/store_file.h"
#include "files/file_io.h"

namespace varnatek {

inline constexpr char kHistoryFileName[] = "varnatek.log";
inline constexpr char kHistoryPendingFileName[] = "varnatek.log.pending";

// What made a change. The last cause wins where a slot changed twice in one
// session; kSession is a session taken up from the journal, which knows no
// causes.
enum class ChangeCause : std::uint8_t { kImport, kTyped, kPlayerFile, kEmptied, kRenamed, kSession };

// The word of a cause in the file: "import", "typed", "player file",
// "emptied", "renamed", "session".
std::string_view CauseWord(ChangeCause cause);

// One entry. A time entry names a level, the player's name (CP437 bytes, the
// name the player had when the time was set) and the old and new time in
// hundredths (0 for none). A rename (cause kRenamed) has no level: old_name
// is the name before, name the name after, and the times are 0. Every
// change of a name is a rename, whatever made it (N, a player file, Shift-R,
// a session taken up), and only a rename has no level.
struct HistoryEntry {
  std::int64_t when = 0;        // seconds since the epoch
  std::int32_t utc_offset = 0;  // seconds east of UTC at that moment, as written
  ChangeCause cause = ChangeCause::kTyped;
  std::optional<int> level;  // a level slot, 0 to 89; none for a rename
  std::string name;
  std::string old_name;  // only for a rename
  std::uint32_t old_time = 0;
  std::uint32_t new_time = 0;
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// The entries of a file's text, in file order, skipping every line that is
// not a whole entry (the first line that names the format, a line cut short,
// a foreign or damaged line).
std::vector<HistoryEntry> ParseHistory(std::string_view text);

// The entries of dir/varnatek.log; empty when it does not exist. why_not is
// set when it exists but cannot be read.
std::vector<HistoryEntry> ReadHistory(const std::filesystem::path& dir, std::string* why_not = nullptr);

// The lines of entries as they are appended (each ends with '\n'). The
// format's first line, kHistoryFirstLine, is not among them: the append
// writes it first when the file is new.
std::string FormatHistoryLines(std::span<const HistoryEntry> entries);

// The first line of a history file, which names the format and its version.
inline constexpr char kHistoryFirstLine[] = "varnatek history 1\n";

// One line of the file without its '\n', or nullopt when it is not a whole
// entry. Every field must be in the form the file is written in.
std::optional<HistoryEntry> ParseHistoryLine(std::string_view line);

// The text of dir/varnatek.log: empty when it does not exist; false, with
// why_not, when it exists but cannot be read.
bool ReadHistoryText(const std::filesystem::path& dir, std::string& text, std::string* why_not = nullptr);

// The moment of a save as its entries carry it: the local time's offset is
// taken to whole minutes, as the file writes it (ScriptWhen).
using HistoryTime = ScriptMoment;
HistoryTime HistoryTimeNow();

// Appends the lines of entries to dir/varnatek.log: opened with O_APPEND (made
// with the format's first line when new), one write of whole lines, then a
// flush to the disk. A file that does not end with a line end (a line cut
// short by a crash) gets one first, so that the new lines never merge with
// it; lines the file already ends with (an append that was made but whose
// pending file was not yet removed) are not written again.
std::optional<WriteError> AppendHistory(const std::filesystem::path& dir,
                                        std::span<const HistoryEntry> entries);

// The three steps of a save, in this order around the store file's replace:
//
//   1. WriteHistoryPending(dir, entries, new store bytes): the save's entries
//      go whole into dir/varnatek.log.pending (the atomic replace), beside
//      the checksum of the store file they are for. Entries still pending
//      from an earlier save whose history could not be written are kept
//      before them, so nothing pending is lost.
//   2. The caller replaces the store file.
//   3. CommitHistoryPending(dir): the pending entries that the store file now
//      on disk carries are appended to the history and the pending file is
//      removed. When the history cannot be written the pending file stays,
//      and the next save (or start) appends it.
//
// A failure of either step is a failed write for the caller to report; the
// book is saved all the same.
std::optional<WriteError> WriteHistoryPending(const std::filesystem::path& dir,
                                              std::span<const HistoryEntry> entries,
                                              std::span<const std::uint8_t> store_bytes);
std::optional<WriteError> CommitHistoryPending(const std::filesystem::path& dir);

// At start, before anything else is written: a pending file left by a save
// that was cut short is appended when current_store_bytes (the store file
// as read, empty when there is none) is the file it was written for, and
// dropped otherwise. Nothing happens when there is no pending file.
std::optional<WriteError> RecoverHistoryPending(const std::filesystem::path& dir,
                                                std::span<const std::uint8_t> current_store_bytes);

// The save of a book with its history, at Esc as in varnatek import: the
// entries go whole into the pending file first, then the store file is
// replaced (its backup kept), then the entries are appended. A save cut short
// anywhere loses no entry and doubles none; a history that cannot be written
// costs neither the book nor its entries, which stay pending.
struct BookSave {
  StoreFileWrite store;
  std::optional<WriteError> history_error;  // set only where the book was written
};
BookSave SaveBookWithHistory(const std::filesystem::path& dir, const Book& book,
                             std::span<const HistoryEntry> entries);

}  // namespace varnatek
