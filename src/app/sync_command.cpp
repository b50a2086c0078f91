// varnatek sync: its options, usage and help, and its runner. Git's
// plumbing does the repository's part (commit objects, refs, the remote);
// the book's two files are merged in memory by the book's own merge and
// written into the book directory by the program's own writers, never by
// git, and only then does the branch move. A marker in the repository's own
// directory names a merge written but not yet recorded, so that a sync
// killed between the two is finished by the next.
#include "app/sync_command.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "app/book_opener.h"
#include "app/git_runner.h"
#include "app/import_command.h"
#include "book/book_save.h"
#include "book/history.h"
#include "book/history_merge.h"
#include "book/script_form.h"
#include "book/store_file.h"
#include "exchange/book_merge.h"
#include "exchange/import.h"
#include "files/file_io.h"

namespace varnatek {
namespace {

constexpr std::string_view kSyncUsage =
    "Usage: varnatek sync --init [REMOTE] [BOOK_DIR]\n"
    "       varnatek sync [--wait SECONDS] [BOOK_DIR]\n";
constexpr std::string_view kSyncHelp =
    "\n"
    "Shares the book in BOOK_DIR (by default the current directory) with other\n"
    "keepers through a git remote: a bare repository on a USB stick or a shared\n"
    "folder, over ssh, or on a forge. Only varnatek.dat and varnatek.log are\n"
    "shared; player files, level lists and the program's own files stay here.\n"
    "\n"
    "--init makes BOOK_DIR a git repository of its own (never a part of another\n"
    "one), gives the two files varnatek's merge and diff, commits the book and,\n"
    "with REMOTE, sets it as origin and pushes. Its one operand is BOOK_DIR\n"
    "where it holds a book, else REMOTE. A further keeper runs git clone REMOTE\n"
    "and then varnatek sync in the clone.\n"
    "\n"
    "Without --init: commits the book's changes, fetches origin, merges its\n"
    "changes into the book (players by name, each level's better time) and\n"
    "pushes, all under the book's lock. Prints what came in, one line per time\n"
    "as varnatek import does, and a last line of what went out.\n"
    "\n"
    "  --init            set BOOK_DIR up for sharing\n"
    "  --wait SECONDS    wait up to SECONDS (0 to 86400) for a program that has\n"
    "                    the book open to leave it (default: refuse at once)\n"
    "  -h, --help        show this text\n"
    "\n"
    "Exit status: 0 in step; 1 a write failed (the book's files or git's into\n"
    "the repository, as on a full disk: the line says which), or the remote\n"
    "could not be reached or refused the push (the local commit is kept); 2 not\n"
    "done (an argument, no book, no repository, the book open in another\n"
    "program, a recovery journal waiting, or a conflict the merge cannot\n"
    "decide: the book and the repository are then left as they were, and the\n"
    "conflict is named).\n";

enum SyncOptionCode : int { kInitCode = kFirstLongCode, kWaitCode };

constexpr int kMostWaitSeconds = 86400;
// A push refused because another keeper pushed meanwhile is tried again
// after a new fetch and merge, this many times in all.
constexpr int kPushAttempts = 5;
constexpr char kRemoteName[] = "origin";
// In the repository's own directory: the merge's scratch files, and the
// marker of a merge written into the book but not yet recorded.
constexpr char kScratchDirName[] = "varnatek-sync";
constexpr char kMarkerFileName[] = "varnatek-sync-merged";
constexpr std::size_t kMessageEntries = 40;

constexpr std::string_view kAttributeLines[] = {
    "/varnatek.dat -text merge=varnatek diff=varnatek",
    "/varnatek.log -text merge=varnatek",
};
// Everything but the two shared files (and these two) is each keeper's own;
// the program's own files are named too, so that a reader sees why.
constexpr std::string_view kIgnoreLines[] = {
    "/*",           "!/varnatek.dat", "!/varnatek.log",       "!/.gitattributes", "!/.gitignore",
    "varnatek.jnl", "varnatek.bak",   "varnatek.log.pending", ".*.vtk-tmp-*",
};

struct Failure {
  int status;
  std::string line;
};

// A write that failed: the book's files, the sync's own, or git's into the
// repository (its objects, index, refs and configuration), which a full disk
// stops as it stops the program's writers. Git's message cannot be relied on
// to say that the disk is full ("Out of diskspace", a ref it "couldn't
// write", even an empty commit message), so every failed step that only
// writes the repository is a failed write, with git's own reason in its line.
Failure WriteFailed(const WriteError& error) { return {kWriteFailedStatus, WriteErrorText(error)}; }
Failure GitWriteFailed(const std::string& what, const GitResult& result) {
  return {kWriteFailedStatus, what + ": " + result.Reason()};
}

std::string ThisProgram() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string("varnatek");
}

// A word for git's configuration, which runs drivers through the shell.
std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The book directory as a repository: git run in it, holding the book's
// lock, with the identity its commits need.
class Repository {
 public:
  Repository(std::filesystem::path dir, int lock_fd, std::FILE* err)
      : dir_(std::move(dir)), lock_fd_(lock_fd), err_(err) {}

  GitResult Git(const std::vector<std::string>& args, GitOptions options = {}) const {
    options.inherit_fd = lock_fd_;
    options.env.push_back("LC_ALL=C");
    return RunGit(dir_, args, options);
  }
  std::optional<std::string> Value(const std::vector<std::string>& args) const {
    GitResult result = Git(args);
    if (!result.ok()) return std::nullopt;
    return Trimmed(std::move(result.out));
  }
  // A commit, with an identity made up where the user has set none (told
  // once).
  GitResult Commit(const std::vector<std::string>& args, std::string_view input = {}) {
    if (!identity_checked_) {
      identity_checked_ = true;
      if (auto line = TakeIdentity()) PrintError(err_, *line);
    }
    return Git(args, {.input = input, .env = identity_});
  }
  const std::filesystem::path& dir() const { return dir_; }

  // Where the user has set no identity for git, one made from the user's
  // and the host's names, for these commits only; the line that says so.
  std::optional<std::string> TakeIdentity() {
    if (Value({"config", "user.name"}) && Value({"config", "user.email"})) return std::nullopt;
    const passwd* entry = ::getpwuid(::getuid());
    const std::string login = entry && entry->pw_name ? entry->pw_name : std::to_string(::getuid());
    char host[256] = "localhost";
    ::gethostname(host, sizeof host - 1);
    const std::string email = login + "@" + host;
    identity_ = {"GIT_AUTHOR_NAME=" + login, "GIT_AUTHOR_EMAIL=" + email, "GIT_COMMITTER_NAME=" + login,
                 "GIT_COMMITTER_EMAIL=" + email};
    return "git has no identity set here; this commit is made as " + login + " <" + email +
           ">; set one with git config --global user.name \"NAME\" and user.email ADDRESS";
  }

  void KnowGitDir(std::filesystem::path dir) { git_dir_ = std::move(dir); }
  const std::filesystem::path& GitDir() {
    if (git_dir_.empty()) {
      const auto dir = Value({"rev-parse", "--absolute-git-dir"});
      git_dir_ = dir ? std::filesystem::path(*dir) : dir_ / ".git";
    }
    return git_dir_;
  }

 private:
  std::filesystem::path dir_;
  int lock_fd_;
  std::FILE* err_;
  bool identity_checked_ = false;
  std::vector<std::string> identity_;
  std::filesystem::path git_dir_;
};

// Adds to dir/name the lines it lacks, never removing one.
Result<> AddMissingLines(const std::filesystem::path& file, std::span<const std::string_view> lines) {
  FileBytes read = ReadFileBytes(file, 1 << 20);
  std::string text(read.bytes.begin(), read.bytes.end());
  std::set<std::string> present;
  std::istringstream existing(text);
  for (std::string line; std::getline(existing, line);) present.insert(line);
  std::string added;
  for (const std::string_view line : lines)
    if (!present.contains(std::string(line))) added += std::string(line) + '\n';
  if (added.empty()) return {};
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += added;
  return ReplaceFile(file, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The repository's local settings of the drivers and of the remote, read
// at once.
std::map<std::string, std::string> LocalSettings(const Repository& repo) {
  std::map<std::string, std::string> settings;
  GitResult read = repo.Git(
      {"config", "--local", "--get-regexp", "^(merge\\.varnatek|diff\\.varnatek|remote\\.origin\\.url)"});
  std::istringstream lines(read.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.find(' ');
    settings[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return settings;
}

// The drivers in the repository's local configuration, pointing at this
// program, where they are missing or point elsewhere.
std::optional<Failure> SetDrivers(const Repository& repo,
                                  const std::map<std::string, std::string>& settings) {
  const std::string program = ShellQuoted(ThisProgram());
  const std::pair<std::string, std::string> wanted[] = {
      {"merge.varnatek.name", "varnatek's merge of a book and its history"},
      {"merge.varnatek.driver", program + " merge %O %A %B"},
      {"diff.varnatek.textconv", program + " merge --textconv"},
  };
  for (const auto& [key, value] : wanted) {
    if (const auto found = settings.find(key); found != settings.end() && found->second == value) continue;
    if (GitResult set = repo.Git({"config", "--local", key, value}); !set.ok())
      return GitWriteFailed("cannot set git's " + key, set);
  }
  return std::nullopt;
}

// The history's lines since the last commit: what its message tells.
std::string CommitMessage(const Repository& repo) {
  std::uint64_t committed = 0;
  if (const auto size = repo.Value({"cat-file", "-s", std::string("HEAD:") + kHistoryFileName}))
    committed = std::strtoull(size->c_str(), nullptr, 10);
  // Read through the history's one line reader, so that a line cut short
  // or too long is passed over as every reader of it passes over one.
  std::vector<HistoryEntry> entries;
  HistoryLines lines;
  if (lines.Open(repo.dir() / kHistoryFileName)) {
    lines.SeekTo(committed);
    for (Result<std::string_view> run = lines.NextRun(); run && !run->empty(); run = lines.NextRun())
      for (HistoryEntry& entry : ParseHistory(*run)) entries.push_back(std::move(entry));
  }
  std::set<std::string> names;
  std::string body;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const HistoryEntry& e = entries[i];
    names.insert(ScriptName(e.name));
    if (i == kMessageEntries) body += "and " + std::to_string(entries.size() - i) + " more\n";
    if (i >= kMessageEntries) continue;
    if (e.cause == ChangeCause::kRenamed)
      body += ScriptName(e.old_name) + " renamed " + ScriptName(e.name) + '\n';
    else
      body += ScriptLevel(*e.level) + '\t' + ScriptName(e.name) + '\t' + ScriptTime(e.old_time) + '\t' +
              ScriptTime(e.new_time) + '\t' + std::string(CauseWord(e.cause)) + '\n';
  }
  std::string subject =
      "Book: " + std::to_string(entries.size()) + (entries.size() == 1 ? " change" : " changes");
  if (!names.empty()) {
    const char* separator = " by ";
    for (const std::string& name : names) {
      subject += separator + name;
      separator = ", ";
    }
  }
  return subject + "\n\n" + body;
}

const std::vector<std::string> kSharedFiles = {kStoreFileName, kHistoryFileName};

std::vector<std::string> PresentSharedFiles(const std::filesystem::path& dir) {
  std::vector<std::string> present;
  for (const std::string& name : kSharedFiles)
    if (NameExists(dir / name)) present.push_back(name);
  return present;
}

// Commits the shared files where they changed; false with the failure.
std::optional<Failure> CommitBook(Repository& repo, const std::function<std::string()>& message,
                                  bool& committed, const std::vector<std::string>& also = {}) {
  std::vector<std::string> add = {"add", "--"};
  std::vector<std::string> present = PresentSharedFiles(repo.dir());
  present.insert(present.end(), also.begin(), also.end());
  add.insert(add.end(), present.begin(), present.end());
  if (GitResult added = repo.Git(add); !added.ok())
    return GitWriteFailed("cannot add the book to git", added);
  std::vector<std::string> diff = {"diff", "--cached", "--quiet", "--"};
  diff.insert(diff.end(), present.begin(), present.end());
  committed = false;
  if (repo.Git(diff).ok()) return std::nullopt;
  std::vector<std::string> commit = {"commit", "-q", "--no-verify", "-F", "-", "--"};
  commit.insert(commit.end(), present.begin(), present.end());
  if (GitResult made = repo.Commit(commit, message()); !made.ok())
    return GitWriteFailed("cannot commit the book", made);
  committed = true;
  return std::nullopt;
}

// The branch, its commit and whether the shared files differ from it, told
// by one git status.
struct WorkState {
  std::optional<std::string> branch;  // nullopt on no branch
  std::optional<std::string> head;    // nullopt before the first commit
  bool changed = true;                // where status could not tell, as changed
};

WorkState ReadWorkState(const Repository& repo) {
  std::vector<std::string> status = {
      "status", "--porcelain=v2", "--branch", "--untracked-files=all", "--ignored=no", "--"};
  status.insert(status.end(), kSharedFiles.begin(), kSharedFiles.end());
  WorkState state;
  const GitResult read = repo.Git(status);
  if (!read.ok()) {
    // No status to read (too old a git): the branch alone, by itself.
    state.branch = repo.Value({"symbolic-ref", "-q", "--short", "HEAD"});
    state.head = repo.Value({"rev-parse", "-q", "--verify", "HEAD"});
    return state;
  }
  state.changed = false;
  std::istringstream lines(read.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("# branch.oid ")) {
      if (std::string oid = line.substr(13); oid != "(initial)") state.head = oid;
    } else if (line.starts_with("# branch.head ")) {
      if (std::string name = line.substr(14); name != "(detached)") state.branch = name;
    } else if (!line.starts_with("#")) {
      state.changed = true;
    }
  }
  return state;
}

// A blob of a commit into memory, or nullopt where the commit has no such file.
std::optional<std::string> Blob(const Repository& repo, const std::string& commit, const std::string& name) {
  GitResult read = repo.Git({"cat-file", "blob", commit + ":" + name});
  if (!read.ok()) return std::nullopt;
  return std::move(read.out);
}

Result<> BlobToFile(const Repository& repo, const std::string& object, const std::filesystem::path& file) {
  return ReplaceFileWith(file, [&](int fd) {
    GitResult read = repo.Git({"cat-file", "blob", object}, {.out_fd = fd});
    errno = read.out_errno != 0 ? read.out_errno : read.ok() ? 0 : EIO;
    return read.ok();
  });
}

// What a merge of the remote's branch came to.
struct Integration {
  std::optional<std::string> commit;  // the new head; none: nothing to take in
  std::unique_ptr<Book> book;         // the book it holds
};

// The merged book's and history's objects, and the tree and commit that
// hold them, made in the repository's object store; nothing in the book
// directory or on any branch changes here.
std::optional<Failure> MergeCommits(Repository& repo, const std::string& head, const std::string& theirs,
                                    const std::filesystem::path& scratch, Integration& done) {
  const std::optional<std::string> base = repo.Value({"merge-base", head, theirs});
  const auto load = [&](const std::optional<std::string>& commit) -> std::unique_ptr<Book> {
    if (!commit) return nullptr;
    const auto bytes = Blob(repo, *commit, kStoreFileName);
    if (!bytes) return nullptr;
    return std::make_unique<Book>(
        DecodeStoreFile({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}));
  };
  const auto base_book = load(base);
  const auto ours_book = load(head);
  const auto theirs_book = load(theirs);
  if (!ours_book || !theirs_book) return Failure{kNotDoneStatus, "a side of the merge holds no varnatek.dat"};

  // The histories first: their renames tell the book's merge who is who.
  const std::string log = kHistoryFileName;
  std::filesystem::create_directories(scratch);
  const auto put = [&](const std::optional<std::string>& commit, const char* name) {
    const std::filesystem::path file = scratch / name;
    const std::optional<std::string> object =
        commit ? repo.Value({"rev-parse", "-q", "--verify", *commit + ":" + log}) : std::nullopt;
    if (object) return BlobToFile(repo, *object, file);
    return ReplaceFile(file, {});
  };
  Result<> put_all = put(base, "base.log");
  if (put_all) put_all = put(head, "ours.log");
  if (put_all) put_all = put(theirs, "theirs.log");
  if (!put_all) return WriteFailed(put_all.why_not());
  std::optional<HistoryMerge> history;
  // A write of the merged lines that fails stops the merge too; its errno
  // makes it the failed write it is, not the conflict the merge then tells.
  int write_errno = 0;
  const Result<> written = ReplaceFileWith(scratch / "merged.log", [&](int fd) {
    history = MergeHistoryFiles(base ? std::optional(scratch / "base.log") : std::nullopt,
                                scratch / "ours.log", scratch / "theirs.log", [&](std::string_view lines) {
                                  if (WriteAllBytes(fd, lines)) return true;
                                  write_errno = errno;
                                  return false;
                                });
    errno = write_errno;
    return history->outcome == HistoryMerge::Outcome::kMerged;
  });
  if (!written) return WriteFailed(written.why_not());
  if (history->outcome != HistoryMerge::Outcome::kMerged)
    return Failure{kNotDoneStatus, "conflict in varnatek.log: " + history->why};

  auto merged = std::make_unique<BookMerge>(MergeBooks({.base = base_book.get(),
                                                        .ours = *ours_book,
                                                        .theirs = *theirs_book,
                                                        .ours_renames = history->ours_renames,
                                                        .theirs_renames = history->theirs_renames}));
  if (!merged->ok()) {
    std::string lines;
    for (const std::string& conflict : merged->conflicts)
      lines += (lines.empty() ? "" : "\nvarnatek: ") + ("conflict in varnatek.dat: " + conflict);
    return Failure{kNotDoneStatus, lines};
  }
  const std::vector<std::uint8_t> bytes = EncodeStoreFile(merged->book);
  const GitResult store_object =
      repo.Git({"hash-object", "-w", "--stdin"},
               {.input = {reinterpret_cast<const char*>(bytes.data()), bytes.size()}});
  if (!store_object.ok()) return GitWriteFailed("cannot store the merged book in git", store_object);
  const GitResult log_object = repo.Git({"hash-object", "-w", (scratch / "merged.log").string()});
  if (!log_object.ok()) return GitWriteFailed("cannot store the merged history in git", log_object);

  // The tree: the other files by git's own merge of the trees, in an index
  // of the merge's own; the book's two by the book's merge.
  const std::string index = "GIT_INDEX_FILE=" + (scratch / "index").string();
  std::filesystem::remove(scratch / "index");
  const auto git = [&](const std::vector<std::string>& args, std::string_view input = {}) {
    return repo.Git(args, {.input = input, .env = {index}});
  };
  GitResult read =
      base ? git({"read-tree", "-m", "-i", "--aggressive", *base, head, theirs}) : git({"read-tree", head});
  if (!read.ok()) return GitWriteFailed("cannot merge the repository's trees", read);
  git({"update-index", "--force-remove", "--", kStoreFileName, kHistoryFileName});
  const std::string entries = "100644 " + Trimmed(store_object.out) + "\t" + kStoreFileName + "\n100644 " +
                              Trimmed(log_object.out) + "\t" + kHistoryFileName + "\n";
  if (GitResult put_in = git({"update-index", "--add", "--index-info"}, entries); !put_in.ok())
    return GitWriteFailed("cannot record the merged book", put_in);
  GitResult tree = git({"write-tree"});
  if (!tree.ok()) {
    // Files that git's merge of the trees left unmerged are a conflict;
    // without them, the tree could not be written.
    const GitResult unmerged = git({"diff", "--name-only", "--diff-filter=U"});
    if (!unmerged.ok() || Trimmed(unmerged.out).empty())
      return GitWriteFailed("cannot write the merged tree", tree);
    return Failure{
        kNotDoneStatus,
        "conflict in other files of the repository, which varnatek does not merge: " + Trimmed(unmerged.out)};
  }
  GitResult commit = repo.Commit({"commit-tree", Trimmed(tree.out), "-p", head, "-p", theirs, "-F", "-"},
                                 "Merge the book of " + std::string(kRemoteName) + "\n");
  if (!commit.ok()) return GitWriteFailed("cannot commit the merged book", commit);
  done.commit = Trimmed(commit.out);
  done.book = std::make_unique<Book>(merged->book);
  return std::nullopt;
}

// The record rows' slots that came in as the lowering to a player's time
// that an import does (its "record" lines): those that lowering the rows as
// they were before gives.
LoweredSlots RecordsFollowed(const Book& before, const Book& now) {
  Book lowered_before = now;
  for (int row = 0; row < kRecordRowCount; ++row) lowered_before.TimeTable[row] = before.TimeTable[row];
  LoweredSlots lowered = LowerRecordRows(lowered_before);
  for (int row = 0; row < kRecordRowCount; ++row)
    for (int level = 0; level < kLevelCount; ++level)
      lowered[row][level] =
          lowered[row][level] && lowered_before.TimeTable[row][level] == now.TimeTable[row][level];
  return lowered;
}

// Writes the book's files from commit into the book directory, then moves
// the branch to it: the marker names the commit meanwhile.
std::optional<Failure> TakeCommit(Repository& repo, const std::string& branch, const std::string& head,
                                  const std::string& commit, std::span<const std::uint8_t> stored) {
  const std::filesystem::path marker = repo.GitDir() / kMarkerFileName;
  const std::string mark = commit + " " + head + "\n";
  if (const Result<> marked =
          ReplaceFile(marker, {reinterpret_cast<const std::uint8_t*>(mark.data()), mark.size()});
      !marked)
    return WriteFailed(marked.why_not());
  const auto store = Blob(repo, commit, kStoreFileName);
  if (!store) return Failure{kNotDoneStatus, "the merged commit holds no varnatek.dat"};
  const StoreFileWrite wrote = WriteStoreFile(
      repo.dir(), {reinterpret_cast<const std::uint8_t*>(store->data()), store->size()}, stored);
  if (wrote.book_error) return WriteFailed(*wrote.book_error);
  if (const auto log = repo.Value({"rev-parse", "-q", "--verify", commit + ":" + kHistoryFileName}))
    if (const Result<> taken = BlobToFile(repo, *log, repo.dir() / kHistoryFileName); !taken)
      return WriteFailed(taken.why_not());
  if (GitResult moved = repo.Git({"update-ref", "refs/heads/" + branch, commit, head}); !moved.ok())
    return GitWriteFailed("cannot move the branch " + branch, moved);
  // The index follows the branch for the book's files; the repository's
  // other files that the remote changed are checked out by git.
  std::vector<std::string> reset = {"reset", "-q", commit, "--"};
  reset.insert(reset.end(), kSharedFiles.begin(), kSharedFiles.end());
  repo.Git(reset);
  GitResult others = repo.Git({"diff", "--name-only", "--diff-filter=AM", head, commit});
  std::vector<std::string> checkout = {"checkout", "-q", commit, "--"};
  std::istringstream names(others.out);
  for (std::string name; std::getline(names, name);)
    if (name != kStoreFileName && name != kHistoryFileName) checkout.push_back(name);
  if (checkout.size() > 4) repo.Git(checkout);
  std::filesystem::remove(marker);
  return std::nullopt;
}

// A sync killed after it wrote a merge into the book and before the branch
// moved: where the book's files are the merge's, the branch moves now.
void FinishKilledSync(Repository& repo, const std::string& branch) {
  const std::filesystem::path marker = repo.GitDir() / kMarkerFileName;
  std::ifstream file(marker);
  std::string commit, head;
  if (!(file >> commit >> head)) return;
  const auto now = repo.Value({"rev-parse", "-q", "--verify", "HEAD"});
  bool written = now == head;
  for (const std::string& name : kSharedFiles) {
    const auto in_commit = repo.Value({"rev-parse", "-q", "--verify", commit + ":" + name});
    const auto on_disk = repo.Value({"hash-object", "--", name});
    written = written && in_commit == on_disk;
  }
  if (written && repo.Git({"update-ref", "refs/heads/" + branch, commit, head}).ok()) {
    std::vector<std::string> reset = {"reset", "-q", commit, "--"};
    reset.insert(reset.end(), kSharedFiles.begin(), kSharedFiles.end());
    repo.Git(reset);
  }
  std::filesystem::remove(marker);
}

// Whether dir is the top of a repository: nullopt where so; else the
// refusal, or an empty string where there is no repository at all.
// The repository's own directory, read by the same git, goes to git_dir.
std::optional<std::string> RepositoryRefusal(const std::filesystem::path& dir,
                                             std::filesystem::path* git_dir = nullptr) {
  const GitResult top = RunGit(dir, {"rev-parse", "--show-toplevel", "--absolute-git-dir"});
  if (!top.why_not.empty()) return top.why_not;
  if (!top.ok()) return std::string();
  const std::size_t end = top.out.find('\n');
  const std::string top_dir = top.out.substr(0, end);
  if (git_dir && end != std::string::npos) *git_dir = Trimmed(top.out.substr(end + 1));
  std::error_code ignored;
  const auto here = std::filesystem::canonical(dir, ignored);
  const auto there = std::filesystem::canonical(top_dir, ignored);
  if (here == there) return std::nullopt;
  return ShownName(dir) + " lies inside the git repository " + top_dir +
         ", which is not the book's own; varnatek commits only into a repository of the book directory";
}

int Refuse(const Streams& streams, const Failure& failure) {
  PrintError(streams.err, failure.line);
  return failure.status;
}

int RunInit(const SyncCommand& command, OpenedBook& opened, const Streams& streams) {
  const std::filesystem::path dir = opened.dir;
  if (auto refusal = RepositoryRefusal(dir); refusal && !refusal->empty())
    return Refuse(streams, {kNotDoneStatus, *refusal});
  else if (refusal) {
    if (GitResult made = RunGit(dir, {"init", "-q"}); !made.ok())
      return Refuse(streams, GitWriteFailed("cannot make a git repository in " + ShownName(dir), made));
  }
  struct stat info {};
  if (::lstat((dir / kStoreFileName).c_str(), &info) == 0 && S_ISLNK(info.st_mode))
    return Refuse(streams,
                  {kNotDoneStatus, ShownName(dir / kStoreFileName) +
                                       " is a symbolic link; git would share the link, not the book"});
  for (const auto& [name, lines] :
       {std::pair{".gitattributes", std::span<const std::string_view>(kAttributeLines)},
        std::pair{".gitignore", std::span<const std::string_view>(kIgnoreLines)}})
    if (const Result<> added = AddMissingLines(dir / name, lines); !added)
      return Refuse(streams, WriteFailed(added.why_not()));
  Repository repo(dir, opened.lock->fd(), streams.err);
  if (auto failure = SetDrivers(repo, LocalSettings(repo))) return Refuse(streams, *failure);
  bool committed = false;
  if (auto failure = CommitBook(repo, [&] { return "Share the book\n\n" + CommitMessage(repo); }, committed,
                                {".gitattributes", ".gitignore"}))
    return Refuse(streams, *failure);
  if (!command.remote)
    return WriteOutput("shared: " + ShownName(dir) + " is a repository; no remote set\n", streams);
  const bool has_origin = repo.Value({"remote", "get-url", kRemoteName}).has_value();
  GitResult set = repo.Git({"remote", has_origin ? "set-url" : "add", kRemoteName, command.git_remote});
  if (!set.ok()) return Refuse(streams, GitWriteFailed("cannot set the remote", set));
  GitResult pushed = repo.Git({"push", "-q", "-u", kRemoteName, "HEAD"});
  if (!pushed.ok())
    return Refuse(streams, {kWriteFailedStatus, "cannot push to " + *command.remote + ": " + pushed.Reason() +
                                                    "; the local commit is kept"});
  return WriteOutput("shared: " + ShownName(dir) + " with " + *command.remote + "\n", streams);
}

int RunSyncSteps(OpenedBook& opened, const Streams& streams) {
  const std::filesystem::path dir = opened.dir;
  std::filesystem::path git_dir;
  if (auto refusal = RepositoryRefusal(dir, &git_dir)) {
    if (refusal->empty())
      refusal = ShownName(dir) + " is not shared with git yet: varnatek sync --init [REMOTE] sets it up";
    return Refuse(streams, {kNotDoneStatus, *refusal});
  }
  Repository repo(dir, opened.lock->fd(), streams.err);
  repo.KnowGitDir(git_dir);
  WorkState state = ReadWorkState(repo);
  const std::optional<std::string> branch = state.branch;
  if (!branch)
    return Refuse(streams, {kNotDoneStatus, "the repository of " + ShownName(dir) + " is on no branch"});
  if (NameExists(repo.GitDir() / kMarkerFileName)) {
    FinishKilledSync(repo, *branch);
    state = ReadWorkState(repo);
  }
  const std::map<std::string, std::string> settings = LocalSettings(repo);
  if (auto failure = SetDrivers(repo, settings)) return Refuse(streams, *failure);
  bool committed = false;
  if (state.changed) {
    if (auto failure = CommitBook(
            repo, [&] { return CommitMessage(repo); }, committed))
      return Refuse(streams, *failure);
    if (committed) state.head = repo.Value({"rev-parse", "-q", "--verify", "HEAD"});
  }
  std::optional<std::string> head = state.head;

  const auto before = std::make_unique<Book>(*opened.book);
  std::vector<std::uint8_t> stored = opened.stored_bytes;
  std::unique_ptr<Book> now;
  const std::filesystem::path scratch = repo.GitDir() / kScratchDirName;
  const std::string remote_ref = std::string("refs/remotes/") + kRemoteName + "/" + *branch;
  if (!settings.contains("remote.origin.url"))
    return Refuse(streams,
                  {kWriteFailedStatus, "no remote \"origin\" is set; varnatek sync --init REMOTE sets one" +
                                           std::string(committed ? "; the local commit is kept" : "")});
  bool went_out = false;
  for (int attempt = 0;; ++attempt) {
    GitResult fetched;
    fetched.status = 0;
    if (attempt == 0) fetched = repo.Git({"fetch", "-q", kRemoteName});
    if (!fetched.ok())
      return Refuse(streams, {kWriteFailedStatus, "cannot reach the remote: " + fetched.Reason() +
                                                      (committed ? "; the local commit is kept" : "")});
    // HEAD is known: only the sync moves the branch while it holds the lock.
    const auto theirs = repo.Value({"rev-parse", "-q", "--verify", remote_ref});
    if (head && theirs && *head == *theirs) break;  // in step already
    if (head && theirs && !repo.Git({"merge-base", "--is-ancestor", *theirs, *head}).ok()) {
      std::string commit = *theirs;
      if (!repo.Git({"merge-base", "--is-ancestor", *head, *theirs}).ok()) {
        Integration merged;
        auto failure = MergeCommits(repo, *head, *theirs, scratch, merged);
        std::filesystem::remove_all(scratch);
        if (failure) {
          failure->line += "; the book and the repository are as before the sync";
          return Refuse(streams, *failure);
        }
        commit = *merged.commit;
      }
      if (auto failure = TakeCommit(repo, *branch, *head, commit, stored)) return Refuse(streams, *failure);
      head = commit;
      // As the commit left it; a store file that cannot be read is taken as none.
      Result<LoadedBook> loaded = LoadStoreFile(dir);
      now = std::make_unique<Book>(loaded ? loaded->book : Book{});
      stored = loaded ? std::move(loaded->bytes) : std::vector<std::uint8_t>{};
      if (commit == *theirs) break;  // the remote's own commit: nothing to push
    }
    GitResult pushed = repo.Git({"push", "-q", kRemoteName, "HEAD:refs/heads/" + *branch});
    if (pushed.ok()) {
      went_out = true;
      break;
    }
    // Refused because another keeper pushed meanwhile: the remote's branch
    // has moved since the fetch, and the next turn merges what it brought.
    const bool moved = repo.Git({"fetch", "-q", kRemoteName}).ok() &&
                       repo.Value({"rev-parse", "-q", "--verify", remote_ref}) != theirs;
    if (!moved || attempt + 1 == kPushAttempts)
      return Refuse(streams, {kWriteFailedStatus, "the remote refused the push: " + pushed.Reason() +
                                                      "; the local commit is kept"});
  }
  std::string lines = now ? ChangedTimes(*before, *now, RecordsFollowed(*before, *now)) : std::string();
  lines += std::string("in step with ") + kRemoteName +
           (went_out ? ": the book's changes went out\n" : ": nothing went out\n");
  return WriteOutput(lines, streams);
}

}  // namespace

Parsed<SyncCommand> ParseSync(const std::vector<std::string>& arguments) {
  static constexpr OptionRule kOptions[] = {
      {"init", false, kInitCode}, {"wait", true, kWaitCode}, {"help", false, kHelpCode}};
  SyncCommand command;
  std::vector<std::string> operands;
  const auto take = [&](int code, std::string_view value) -> ParseFailure {
    if (code == kInitCode) command.init = true;
    if (code == kWaitCode) {
      command.wait_seconds = ParseCount(value, kMostWaitSeconds);
      if (!command.wait_seconds) return BadValue("--wait", "seconds from 0 to 86400", value, kSyncUsage);
    }
    return std::nullopt;
  };
  if (auto done = ReadSubcommand(arguments, kOptions, kSyncUsage, kSyncHelp, take, operands))
    return std::visit([](auto& outcome) -> Parsed<SyncCommand> { return outcome; }, *done);
  if (ParseFailure failure = command.init
                                 ? TakeOperands(operands, kSyncUsage, {&command.remote, &command.book_dir})
                                 : TakeOperands(operands, kSyncUsage, {&command.book_dir}))
    return *failure;
  return command;
}

// A remote as git is given it: a URL ("scheme://...") and the "host:path"
// form of ssh stand as they are; a local path is made absolute from where
// the command was typed, as git clone takes one, since git runs in the
// book's directory, where a relative path would name another place.
std::string RemoteFromHere(const std::string& remote) {
  if (remote.empty() || remote.find("://") != std::string::npos) return remote;
  const std::size_t colon = remote.find(':');
  if (colon != std::string::npos && colon < remote.find('/')) return remote;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(remote, error);
  return error ? remote : absolute.lexically_normal().string();
}

SyncCommand ResolveSyncOperands(SyncCommand command) {
  // --init's one operand is the book directory where it holds a book, and
  // otherwise the remote.
  if (command.init && command.remote && !command.book_dir &&
      NameExists(std::filesystem::path(*command.remote) / kStoreFileName)) {
    command.book_dir = std::move(command.remote);
    command.remote.reset();
  }
  if (command.remote) command.git_remote = RemoteFromHere(*command.remote);
  return command;
}

int RunSync(const SyncCommand& command, OpenedBook& opened, const Streams& streams) {
  // A git that ends early must not end the sync through its pipe.
  std::signal(SIGPIPE, SIG_IGN);
  RemoveLeftoverTemporaryFiles(*opened.lock, opened.dir);
  // A save cut short between the store file and the history is finished
  // first, so that what is committed holds every entry.
  if (const StartedBookOnDisk started = StartBookOnDisk(opened.dir, opened.stored_bytes);
      !started.finished_save)
    return Refuse(streams, WriteFailed(started.finished_save.why_not()));
  return command.init ? RunInit(command, opened, streams) : RunSyncSteps(opened, streams);
}

}  // namespace varnatek
