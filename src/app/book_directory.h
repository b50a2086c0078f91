// What every command does before it works on a book: enter the book
// directory, see that a book is there, take the book's lock; and the one form
// of a message on standard error, "varnatek: what failed: why".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/book.h"
#include "book/book_lock.h"
#include "files/file_io.h"

namespace varnatek {

// The exit statuses every command shares: done, a write failed, not done.
inline constexpr int kDoneStatus = 0;
inline constexpr int kWriteFailedStatus = 1;
inline constexpr int kNotDoneStatus = 2;

// One line on standard error: "varnatek: " and text.
void PrintError(std::string_view text);

// Everything the program reads and writes is named relative to the book
// directory, so it is entered before anything else: every command then works
// as if started there. dir as typed; nullopt stays in the current directory.
// With need_book, a directory that holds neither a store file nor a journal
// is refused, so that a mistyped directory never gets a book of its own.
// The line for standard error when the book cannot be used.
std::optional<std::string> EnterBookDirectory(const std::optional<std::string>& dir, bool need_book);

// Whether anything has the name in the current directory: a link to nothing
// or a file that cannot be read counts, which its reader then refuses by
// name.
bool NameExists(const char* name);

// The book in the current directory's store file, or false with the line
// for standard error: a store file that exists but cannot be read is
// refused as the full-screen program refuses it. bytes, where given, gets
// the file as read.
bool LoadBook(Book& book, std::string& refusal, std::vector<std::uint8_t>* bytes = nullptr);

// A file as the user named it, relative to the book directory: what the user
// typed stays, "save/../x.tim" included; only a leading "./" goes.
std::string ShownName(const std::filesystem::path& file);

// The line for standard error when a file of the book cannot be read.
std::string ReadRefusalText(const std::filesystem::path& file, std::string_view why_not);

// The line for standard error when a file could not be written.
std::string WriteErrorText(const WriteError& error);

// The line for standard error when another program holds the book's lock.
std::string LockRefusalText(const BookLock::Refusal& refusal);

// Takes the lock on the book in the current directory, trying again for up
// to wait_seconds while another program holds it; refusal says why not.
BookLock TakeBookLock(int wait_seconds, std::string& refusal);

}  // namespace varnatek
