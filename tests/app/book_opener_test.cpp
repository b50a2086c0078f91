// The one opener, for each use: which book directories it opens and what it
// gives (the book as saved, the lock, the journal's state), and which it
// refuses; the texts themselves are tested on the real binary.
#include "app/book_opener.h"

#include <gtest/gtest.h>

#include <string>

#include "book/journal.h"
#include "book/store_file.h"
#include "support/temp_dir.h"
#include "support/book_shortcuts.h"

namespace varnatek {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

enum class Holds { kNothing, kBook, kJournalAlone, kBookAndJournal };

struct BookDir {
  TempDir dir;
  explicit BookDir(Holds holds) {
    Book saved = MakeDefaultBook();
    SetName(saved.PlayerNames[12], "Saved");
    if (holds == Holds::kBook || holds == Holds::kBookAndJournal) {
      EXPECT_FALSE(WriteStoreFile(saved, dir.path()).book_error);
    }
    if (holds == Holds::kJournalAlone || holds == Holds::kBookAndJournal) {
      Book unsaved = saved;
      SetName(unsaved.PlayerNames[12], "Unsaved");
      EXPECT_TRUE(WriteJournal(unsaved, dir.path()));
    }
  }
};

TEST(OpenBook, OpensOrRefusesByUseAndWhatTheDirectoryHolds) {
  const struct {
    Holds holds;
    BookUse use;
    bool opens;
    JournalState journal;
  } cases[] = {
      {Holds::kBook, BookUse::kRead, true, JournalState::kNone},
      {Holds::kBook, BookUse::kWrite, true, JournalState::kNone},
      {Holds::kBook, BookUse::kScreen, true, JournalState::kNone},
      // A journal beside a saved book stops only the command that writes.
      {Holds::kBookAndJournal, BookUse::kRead, true, JournalState::kBesideBook},
      {Holds::kBookAndJournal, BookUse::kWrite, false, {}},
      {Holds::kBookAndJournal, BookUse::kScreen, true, JournalState::kBesideBook},
      // A journal alone is the program's to take up or drop.
      {Holds::kJournalAlone, BookUse::kRead, false, {}},
      {Holds::kJournalAlone, BookUse::kWrite, false, {}},
      {Holds::kJournalAlone, BookUse::kScreen, true, JournalState::kAlone},
      {Holds::kNothing, BookUse::kRead, false, {}},
      {Holds::kNothing, BookUse::kWrite, false, {}},
      {Holds::kNothing, BookUse::kScreen, false, {}},
  };
  for (const auto& c : cases) {
    const BookDir book(c.holds);
    const OpenedBook opened = OpenBook({.book_dir = book.dir.path().string(), .use = c.use});
    const std::string shown = std::to_string(static_cast<int>(c.holds)) + "/" +
                              std::to_string(static_cast<int>(c.use)) + ": " + opened.refusal;
    ASSERT_EQ(opened.ok(), c.opens) << shown;
    if (!c.opens) {
      EXPECT_FALSE(opened.book) << shown;
      // Only a journal beside the book is one to wait for.
      const bool beside = c.holds == Holds::kBookAndJournal;
      EXPECT_EQ(opened.refused, beside ? BookRefusal::kJournalBeside : BookRefusal::kOther) << shown;
      continue;
    }
    EXPECT_EQ(opened.refused, BookRefusal::kNone) << shown;
    EXPECT_EQ(opened.journal, c.journal) << shown;
    EXPECT_EQ(opened.lock.has_value(), c.use != BookUse::kRead) << shown;
    if (opened.lock) {
      EXPECT_TRUE(opened.lock->held()) << shown;
    }
    // The book as saved, never the journal's; the default one where none is.
    EXPECT_EQ(NameText(opened.book->PlayerNames[12]), c.holds == Holds::kJournalAlone ? "Player 13" : "Saved")
        << shown;
  }
}

// The readers keep working while a program holds the lock; the writers wait
// for it no longer than told.
TEST(OpenBook, OnlyTheWritersNeedTheLock) {
  const BookDir book(Holds::kBook);
  const Result<BookLock, BookLock::Refusal> held = BookLock::Take(book.dir.path());
  ASSERT_TRUE(held);
  const std::string dir = book.dir.path().string();
  EXPECT_TRUE(OpenBook({.book_dir = dir, .use = BookUse::kRead}).ok());
  for (const BookUse use : {BookUse::kWrite, BookUse::kScreen}) {
    const OpenedBook refused = OpenBook({.book_dir = dir, .use = use});
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.refusal.starts_with("the book is open in another program")) << refused.refusal;
    EXPECT_EQ(refused.refused, BookRefusal::kLockHeld);
  }
}

// --new makes the directory and its save/ only once the last check before
// taking has passed; nothing else ever makes a directory.
TEST(OpenBook, StartsANewBookOnlyWhereAsked) {
  TempDir dir;
  const std::string missing = (dir / "game" / "book").string();
  EXPECT_FALSE(OpenBook({.book_dir = missing, .use = BookUse::kScreen}).ok());
  const OpenedBook stopped =
      OpenBook({.book_dir = missing, .use = BookUse::kScreen, .start_new = true, .before_taking = [] {
                  return std::optional<std::string>("no terminal");
                }});
  EXPECT_EQ(stopped.refusal, "no terminal");
  EXPECT_FALSE(fs::exists(dir / "game"));

  OpenedBook started = OpenBook({.book_dir = missing, .use = BookUse::kScreen, .start_new = true});
  ASSERT_TRUE(started.ok()) << started.refusal;
  EXPECT_TRUE(fs::is_directory(dir / "game" / "book" / "save"));
  // The default book but for the record rows' names, which say what they are.
  Book expected = MakeDefaultBook();
  SetName(expected.PlayerNames[0], "World record");
  SetName(expected.PlayerNames[1], "Local record");
  EXPECT_EQ(*started.book, expected);
  EXPECT_FALSE(fs::exists(dir / "game" / "book" / kStoreFileName)) << "the book is written only at Esc";

  // On a book that is there, --new opens it as it stands, names and all.
  started = OpenedBook();  // the lock let go
  Book saved = MakeDefaultBook();
  SetName(saved.PlayerNames[0], "Ayla");
  ASSERT_FALSE(WriteStoreFile(saved, dir / "game" / "book").book_error);
  const OpenedBook reopened = OpenBook({.book_dir = missing, .use = BookUse::kScreen, .start_new = true});
  ASSERT_TRUE(reopened.ok()) << reopened.refusal;
  EXPECT_EQ(*reopened.book, saved);
}

}  // namespace
}  // namespace varnatek
