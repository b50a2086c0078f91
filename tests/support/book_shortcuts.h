// Shortcuts that only the tests, the fuzz targets and the benchmarks take,
// kept beside them rather than in the program: a store file read that throws,
// a save that reads the store file first, the history read whole, entries
// appended to it as text, and the site built from the history's entries.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "book/history.h"
#include "book/store_file.h"
#include "site/record_history.h"
#include "site/site_pages.h"

namespace varnatek {

// LoadStoreFile for a test that knows the file can be read: throws
// std::runtime_error when it cannot.
inline Book ReadStoreFile(const std::filesystem::path& dir) {
  Result<LoadedBook> loaded = LoadStoreFile(dir);
  if (!loaded)
    throw std::runtime_error("cannot read " + loaded.why_not().file.string() + ": " + loaded.why_not().reason);
  return loaded->book;
}

// WriteStoreFile for a caller that has not read the store file: it is read
// first.
inline StoreFileWrite WriteStoreFile(const Book& book, const std::filesystem::path& dir) {
  const Result<LoadedBook> stored = LoadStoreFile(dir);
  return WriteStoreFile(dir, EncodeStoreFile(book), stored ? stored->bytes : std::vector<std::uint8_t>());
}

// A store file's write told as one result: the book's failure, else the
// backup's.
inline Result<> StoreFileWritten(const StoreFileWrite& written) {
  if (written.book_error) return *written.book_error;
  if (written.backup_error) return *written.backup_error;
  return {};
}

// The entries of dir/varnatek.log, read whole; empty when it does not
// exist. why_not is set when it exists but cannot be read or is not a
// history.
inline std::vector<HistoryEntry> ReadHistory(const std::filesystem::path& dir, std::string* why_not = nullptr) {
  std::vector<HistoryEntry> entries;
  const Result<> read = ReadHistoryChunks(dir, [&](std::string_view lines) {
    for (HistoryEntry& entry : ParseHistory(lines)) entries.push_back(std::move(entry));
  });
  if (read) return entries;
  if (why_not) *why_not = read.why_not().reason;
  return {};
}

// The entries appended to dir's history as a save appends its lines.
inline Result<> AppendHistory(const std::filesystem::path& dir, std::span<const HistoryEntry> entries) {
  return AppendHistoryLines(dir, FormatHistoryLines(entries));
}

// Every file of the site from the history's entries, replayed first.
inline std::vector<SiteFile> BuildSite(const Book& book, std::span<const HistoryEntry> history,
                                       std::string_view title = kDefaultSiteTitle, int refresh_seconds = 0) {
  return BuildReplayedSite(book, ReplayHistory(book, history), title, refresh_seconds);
}

}  // namespace varnatek
