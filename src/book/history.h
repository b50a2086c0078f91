// The book's history, varnatek.log in the book directory: its first line
// names the format, then one entry for each time a save changed, appended
// after the store file is in place and never rewritten. A line cut short by
// a crash, or one that is not an entry, is skipped when the file is read; a
// file whose first line is another is not a history of ours, and is neither
// read nor appended to. The pending file carries a save's entries across
// the store file's replace (book_save.h puts the steps in order).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "book/script_form.h"
#include "files/file_io.h"
#include "files/result.h"

namespace varnatek {

inline constexpr char kHistoryFileName[] = "varnatek.log";
inline constexpr char kHistoryPendingFileName[] = "varnatek.log.pending";

// What made a change. The last cause wins where a slot changed twice in one
// session; kSession is a session taken up from the journal, which knows no
// causes; kRecord is a record row's time lowered by an import to another
// player's, where kImport is a time the statistics file gave. A version
// that does not know a cause skips its lines as it skips any line that is
// not an entry, and reads the rest.
enum class ChangeCause : std::uint8_t { kImport, kTyped, kPlayerFile, kEmptied, kRenamed, kSession, kRecord };

// The word of a cause in the file: "import", "typed", "player file",
// "emptied", "renamed", "session", "record".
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
  // The millisecond of when (0 to 999); kWholeSecond in a line written in
  // whole seconds, by an earlier version. Every entry of one save has the
  // same moment, to the millisecond.
  std::int32_t millisecond = kWholeSecond;
  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// The moment of an entry.
inline ScriptMoment MomentOf(const HistoryEntry& entry) {
  return {entry.when, entry.utc_offset, entry.millisecond};
}

// The entries of a file's text, in file order, skipping every line that is
// not a whole entry (the first line that names the format, a line cut short,
// a foreign or damaged line).
std::vector<HistoryEntry> ParseHistory(std::string_view text);

// The first line of a history file, which names the format and its version.
// A file that begins with anything else is not a history of this program (or
// of a later version of it): it is neither read nor appended to. An empty
// file, or one cut short inside this line by a crash at its first append, is
// a new history.
inline constexpr char kHistoryFirstLine[] = "varnatek history 1\n";

// Whether a file's first bytes (as many as kHistoryFirstLine has, or all of
// a shorter file) make it a history: the format's first line, a part of it
// cut short, or nothing; anything else is not one.
bool LooksLikeHistory(std::string_view first_bytes);

// Why a file that begins otherwise is refused.
inline constexpr char kForeignHistoryReason[] =
    "it is not a varnatek history (its first line is not \"varnatek history 1\")";

// The lines of a history file, read as a stream in bounded memory whatever
// its length: every reader of a history (the entries, the history command,
// the merge) reads them through this one rule. A line is the bytes up to
// and with its '\n', after the format's first line; a CR before the '\n' is
// the line's own (such a line is no entry); a last line without its '\n'
// (cut short by a crash) is no line; a line longer than kLongestHistoryLine
// is passed over whole. Only the bytes the file had when it was opened are
// read, so a save appending meanwhile is not half seen.
inline constexpr std::size_t kLongestHistoryLine = std::size_t{1} << 20;
class HistoryLines {
 public:
  // Opens file and reads its first line: the file and why not where it
  // cannot be read or is not a history (kForeignHistoryReason). A missing
  // file (missing()), an empty one and one cut short in its first line have
  // no lines.
  Result<> Open(const std::filesystem::path& file);
  bool missing() const { return missing_; }
  // The lines from offset bytes into the file on (never inside its first
  // line), offset being where a line begins.
  void SeekTo(std::uint64_t offset);
  // The next run of whole lines, in file order; empty at the end.
  Result<std::string_view> NextRun() { return Next(true); }
  // The next line; empty at the end. It stays as it is until the next call.
  Result<std::string_view> NextLine() { return Next(false); }
  // The file's offset just past what was given: where a line begins.
  std::uint64_t Offset() const { return at_ - (end_ - begin_); }

 private:
  Result<std::string_view> Next(bool run);
  // More of the file behind what is left of the buffer: false at its end.
  Result<bool> Refill();
  // Past the rest of a line too long to be one.
  void SkipLongLine();

  std::filesystem::path file_;
  FileDescriptor fd_;
  std::uint64_t head_size_ = 0, size_ = 0, at_ = 0;  // at_: the file's offset read next
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;  // what of the buffer is read and not yet given
  bool skipping_ = false, missing_ = false;
};

// Reads dir/varnatek.log as a stream: chunk is called with runs of whole
// lines (HistoryLines's), in file order. Why not where the file exists but
// cannot be read or is not a history; a missing file is an empty history.
Result<> ReadHistoryChunks(const std::filesystem::path& dir,
                           const std::function<void(std::string_view lines)>& chunk);


// The lines of entries as they are appended (each ends with '\n'). The
// format's first line, kHistoryFirstLine, is not among them: the append
// writes it first when the file is new.
std::string FormatHistoryLines(std::span<const HistoryEntry> entries);

// One entry line read in place, nothing allocated: its fields as the line
// holds them, each the one text its writer makes for the value (so that it
// can be written out again as it stands), and what they say.
struct HistoryLine {
  std::string_view when_text, level_text, name_text, old_text, new_text, cause_text;
  ScriptMoment moment;  // the moment's part, read by ParseScriptWhen alone
  ChangeCause cause = ChangeCause::kTyped;
  std::optional<int> level;  // none for a rename
  std::uint32_t old_time = 0, new_time = 0;
  std::size_t name_length = 0, old_name_length = 0;  // glyphs; the old name's for a rename only
};

// One line of the file without its '\n', or nullopt when it is not a whole
// entry. Every field must be in the form the file is written in.
std::optional<HistoryLine> ReadHistoryLine(std::string_view line);

// The same as an entry.
std::optional<HistoryEntry> ParseHistoryLine(std::string_view line);

// Reads the lines of one file one after another, each as ReadHistoryLine
// reads it, in less time: a moment in the same hour and offset as the one
// before it is read from its minutes on, since the rest was read already.
class HistoryLineParser {
 public:
  std::optional<HistoryLine> Read(std::string_view line);
  // The same into read, every member of it set: false where line is no
  // whole entry (read is then of no use). A reader of a long history keeps
  // one HistoryLine for all its lines.
  bool Read(std::string_view line, HistoryLine& read);
  // The moment of a line's first field alone, as ParseScriptWhen reads it.
  std::optional<ScriptMoment> Moment(std::string_view text);

 private:
  // The hour of the last moment read whole: its text up to the minutes
  // ("2026-12-22T18"), its offset's text ("+01:00"), and the instant it
  // began at.
  char hour_[13] = {};
  char zone_[6] = {};
  std::int64_t hour_start_ = 0;
  std::int32_t utc_offset_ = 0;
  bool have_hour_ = false;
};

// The moment of a save as its entries carry it, to the millisecond: the
// local time's offset is taken to whole minutes, as the file writes it
// (ScriptWhen). Each call gives a later moment than the one before it in
// this process, so that two saves never share one.
using HistoryTime = ScriptMoment;
HistoryTime HistoryTimeNow();

// The size of dir/varnatek.log now: 0 when there is none.
std::uint64_t HistorySize(const std::filesystem::path& dir);

// Appends lines (whole lines, as FormatHistoryLines makes them) to
// dir/varnatek.log: opened with O_APPEND (made with the format's first line
// when new), one write, then a flush to the disk. A file that does not end
// with a line end (a line cut short by a crash) gets one first, so that the
// new lines never merge with it. grown_from is the file's size before this
// append was first tried (a save recorded it beside its pending entries):
// where the file has grown past it by the start of these very lines, that
// part was made by an append cut short, and only the rest is written. A file
// that is not a history (kForeignHistoryReason) is left as it is.
Result<> AppendHistoryLines(const std::filesystem::path& dir, std::string_view lines,
                            std::optional<std::uint64_t> grown_from = std::nullopt);

// The pending file, dir/varnatek.log.pending: a save's entries, written
// before the store file is replaced and removed once they are appended, so
// that a save cut short anywhere loses no entry and doubles none. It holds
// blocks, each the entries of one save beside the checksum of the store file
// that save wrote, and the history's size before their append.
//
// The protocol's steps, for a save (SaveBook, in book_save.h):
//   P1. Of the blocks still pending, those the store file on disk carries
//       are kept (CarriedBlocks); the rest belong to a save whose store file
//       never reached the disk, and go.
//   P2. The save's entries become the last block, beside the checksum of
//       the store file it is about to write (StoreChecksum).
//   P3. The history's size is recorded (history_size), unless an earlier
//       save's record stands: that save's append was never made.
//   P4. The pending file is written whole (WriteHistoryPending, the atomic
//       replace).
//   P5. The store file is replaced.
//   P6. Every block is appended in one write (AppendHistoryPending); what an
//       append cut short left past history_size is not written again.
//   P7. The pending file, where it is this program's own, is removed.
// At start (CommitHistoryPending, through StartBookOnDisk), once the store
// file is read and before anything is written: P1, then P6 and P7.
//
// What holds between any two steps, wherever the program is killed:
//   I1. A block is in the pending file before its store file is on disk
//       (P4 before P5), so a block the store file does not carry was never
//       saved, and P1 drops it.
//   I2. The blocks stand in the order of their saves, and the store file on
//       disk carries a first part of them: up to the last block with its
//       checksum.
//   I3. history_size is the history's size before the first block not yet
//       appended: bytes past it where an append starts are that append's,
//       cut short, and never another save's.
//   I4. From P4 on, every entry of a carried block is in the pending file or
//       the history; an entry in both (killed between P6 and P7) is
//       appended once, by I3. Where the pending file cannot be written, the
//       entries are appended straight after P5, and where neither file
//       takes them they go to standard error (BookSave::unwritten_lines).
//   I5. A pending file that cannot be read (PendingHistory::unreadable) is
//       never written over nor removed.
struct PendingBlock {
  std::string store_checksum;
  std::vector<HistoryEntry> entries;
  friend bool operator==(const PendingBlock&, const PendingBlock&) = default;
};
struct PendingHistory {
  std::vector<PendingBlock> blocks;  // oldest first
  std::optional<std::uint64_t> history_size;
  // Something has the pending file's name but cannot be read (a directory, a
  // FIFO, a file without permission): it is never written over, and a save
  // appends its entries to the history directly.
  std::optional<WriteError> unreadable;
};

// The checksum a block carries for the store file's bytes.
std::string StoreChecksum(std::span<const std::uint8_t> store_bytes);

// The blocks that the store file with these bytes carries: up to the last
// one written for it. The rest belong to a save whose store file never
// reached the disk.
std::size_t CarriedBlocks(const std::vector<PendingBlock>& blocks, std::span<const std::uint8_t> store_bytes);

// Reads dir/varnatek.log.pending once; nothing pending where there is none.
PendingHistory ReadHistoryPending(const std::filesystem::path& dir);

// Writes pending whole into dir/varnatek.log.pending (the atomic replace).
Result<> WriteHistoryPending(const std::filesystem::path& dir, const PendingHistory& pending);

// Appends every block of pending (as its history_size allows) and, where
// the pending file is this program's own, removes it; pending is then
// empty. When the history cannot be written, pending is left as it was.
Result<> AppendHistoryPending(const std::filesystem::path& dir, PendingHistory& pending);

// At start, once the store file is read (store_bytes, empty when there is
// none) and before anything else is written: the pending file left by a
// save that was cut short is read, the blocks the store file carries are
// appended and the rest dropped, and the file removed. pending is what stays
// pending (all of it where the history cannot be written), for the next
// save to carry on.
Result<> CommitHistoryPending(const std::filesystem::path& dir, std::span<const std::uint8_t> store_bytes,
                              PendingHistory& pending);

}  // namespace varnatek
