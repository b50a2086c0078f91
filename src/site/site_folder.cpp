// Writing the site's folder.
#include "site/site_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "site/page_threads.h"
#include "site/replay_carry.h"
#include "site/site_data.h"
#include "site/site_state.h"

namespace varnatek {
namespace {

namespace fs = std::filesystem;

constexpr char kManifestFirstLine[] = "varnatek site: the files the last publish made";
constexpr std::size_t kLargestManifest = 1 << 20;
constexpr std::size_t kLargestState = 1 << 20;

// The view borrows the bytes of read, which must outlive it.
std::string_view ManifestText(const FileBytes& read) {
  return {reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()};
}

// Hyphens are allowed inside because MakeSlugs adds them before a number. Dots and slashes fail,
// so a path such as "../x" cannot lead out of the player folder.
bool IsSlug(std::string_view slug) {
  if (slug.empty() || slug.front() == '-') return false;
  return std::all_of(slug.begin(), slug.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

WriteError ErrnoError(const fs::path& file, int error) { return WriteError{file, std::strerror(error)}; }

// The site's folder and its two sub-folders, open; every file of the site is
// reached by name in one of them.
struct SiteFolder {
  fs::path shown;  // the folder as the caller named it
  FileDescriptor out, level, player;
  // The folders this publish made, in the order made: those on the way to
  // the site's folder (from base_fd) and its sub-folders (from out).
  std::vector<fs::path> made_parents;
  std::vector<std::string> made_subfolders;

  // The descriptor of the folder that holds path, and its name there.
  int For(const std::string& path, std::string& name) const {
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos) {
      name = path;
      return out.get();
    }
    name = path.substr(slash + 1);
    return path.compare(0, slash, kSiteLevelFolder) == 0 ? level.get() : player.get();
  }
};

// Opens out_dir, making it and its missing parents; a refusal when it is
// not a directory (a file, a link to one, a link to nothing).
FileDescriptor OpenOutFolder(const fs::path& out_dir, int base_fd, std::vector<fs::path>& made_folders,
                             SiteWriteReport& report) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  FileDescriptor fd(::openat(base_fd, out_dir.c_str(), kFlags));
  if (!fd.valid() && errno == ENOENT) {
    struct stat link {};
    if (::fstatat(base_fd, out_dir.c_str(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
      report.refusal = WriteError{out_dir, kDanglingLinkReason};
      return fd;
    }
    fs::path made;
    for (const fs::path& part : out_dir) {
      made /= part;
      if (::mkdirat(base_fd, made.c_str(), 0777) == 0) {
        made_folders.push_back(made);
      } else if (errno != EEXIST) {
        if (errno == ENOTDIR)
          report.refusal = ErrnoError(out_dir, errno);
        else
          report.error = ErrnoError(made, errno);
        return fd;
      }
    }
    fd = FileDescriptor(::openat(base_fd, out_dir.c_str(), kFlags));
  }
  if (!fd.valid()) {
    if (errno == ENOTDIR)
      report.refusal = ErrnoError(out_dir, errno);
    else
      report.error = ErrnoError(out_dir, errno);
  }
  return fd;
}

// Takes the folder's lock, waiting while another publish holds it. On a file
// system that cannot lock, the site is written without the lock rather than
// refused.
bool LockFolder(const SiteFolder& folder, const SiteFolderOptions& options, SiteWriteReport& report) {
  const auto deadline = std::chrono::steady_clock::now() + options.lock_wait;
  bool told = false;
  while (::flock(folder.out.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;
    if (std::chrono::steady_clock::now() >= deadline) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(options.lock_wait).count();
      report.refusal =
          WriteError{folder.shown, "another publish kept it locked for " + std::to_string(seconds) +
                                       (seconds == 1 ? " second" : " seconds")};
      return false;
    }
    if (!told && options.waiting) options.waiting();
    told = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Opens a sub-folder of the site, making it where it is missing; a symbolic
// link of its name is the site's own name taken, and a real folder replaces
// it, so that nothing is written through it.
FileDescriptor OpenSubfolder(SiteFolder& folder, const char* name, SiteWriteReport& report) {
  const fs::path shown = folder.shown / name;
  for (int attempt = 0; attempt < 3; ++attempt) {
    FileDescriptor fd(::openat(folder.out.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid()) return fd;
    const int open_error = errno;
    struct stat info {};
    if (::fstatat(folder.out.get(), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) {
        report.error = ErrnoError(shown, errno);
        return fd;
      }
      if (::mkdirat(folder.out.get(), name, 0777) == 0) {
        folder.made_subfolders.emplace_back(name);
      } else if (errno != EEXIST) {
        report.error = ErrnoError(shown, errno);
        return fd;
      }
    } else if (S_ISLNK(info.st_mode)) {
      if (::unlinkat(folder.out.get(), name, 0) != 0 && errno != ENOENT) {
        report.error = ErrnoError(shown, errno);
        return fd;
      }
    } else {
      report.error = ErrnoError(shown, open_error);
      return fd;
    }
  }
  // Another program put a link there again each time.
  report.error = ErrnoError(shown, ELOOP);
  return {};
}

// The paths the manifest lists; its bytes as they are into bytes, where it
// could be read whole.
std::set<std::string> ReadManifest(const SiteFolder& folder, std::optional<std::string>& bytes) {
  std::set<std::string> paths;
  const FileBytes read = ReadFileBytesIn(folder.out.get(), kSiteManifestName, kLargestManifest);
  std::string_view text = ManifestText(read);
  if (read.ok()) bytes = std::string(text);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) break;  // a line cut short
    const std::string_view line = text.substr(0, end);
    if (IsSitePath(line)) paths.emplace(line);
    text.remove_prefix(end + 1);
  }
  return paths;
}

// The set keeps the paths sorted and free of duplicates, so equal sets give equal bytes and
// WriteIfChanged can leave the manifest alone.
std::string ManifestBytes(const std::set<std::string>& paths) {
  std::string text = std::string(kManifestFirstLine) + "\n";
  for (const std::string& path : paths) text += path + "\n";
  return text;
}

// Whether the regular file (never a link) name in dir_fd holds bytes. One
// that does keeps no mode bit beyond 0777 (a setuid bit put on a page that
// did not change is taken off); where that cannot be done it is not taken as
// holding them, and is written anew.
bool HoldsBytes(int dir_fd, const std::string& name, std::string_view bytes) {
  const FileDescriptor fd(::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) != bytes.size())
    return false;
  const FileBytes read = ReadOpenedFileBytes(fd, bytes.size() + 1);
  if (!read.ok() || read.bytes.size() != bytes.size() ||
      (!bytes.empty() && std::memcmp(read.bytes.data(), bytes.data(), bytes.size()) != 0))
    return false;
  return (info.st_mode & ~static_cast<mode_t>(S_IFMT | 0777)) == 0 ||
         ::fchmod(fd.get(), info.st_mode & 0777) == 0;
}

// Whether a regular file (never a link) of name stands in dir_fd.
bool IsRegularFile(int dir_fd, const std::string& name) {
  struct stat info {};
  return ::fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
}

// Writes path's bytes where the file does not hold them already; a file
// written is named in written.
Result<> WriteIfChanged(const SiteFolder& folder, const std::string& path, std::string_view bytes,
                        std::vector<std::string>& written) {
  std::string name;
  const int dir_fd = folder.For(path, name);
  if (HoldsBytes(dir_fd, name, bytes)) return {};
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (const Result<> replaced =
          ReplaceFileIn(dir_fd, name, {data, bytes.size()}, Flush::kNone, folder.shown / path);
      !replaced)
    return replaced;
  written.push_back(path);
  return {};
}

// Removes a file publish made, or a link of its name (never what the link
// leads to); a directory or anything else of that name is the user's and
// stays. Whether something was left there: true for the user's.
Result<bool> RemoveSiteFile(int dir_fd, const std::string& name, const fs::path& shown) {
  struct stat info {};
  if (::fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return true;
  if (::unlinkat(dir_fd, name.c_str(), 0) != 0 && errno != ENOENT) return ErrnoError(shown, errno);
  return false;
}

// The names in the folder dir_fd; none where it cannot be read.
std::vector<std::string> Names(int dir_fd) {
  std::vector<std::string> names;
  const int fd = ::dup(dir_fd);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return names;
  }
  ::rewinddir(dir);
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

// The temporary files a killed publish left: ReplaceFile's names for a file
// that a site can hold, in the folders a site has. Only the holder of the
// folder's lock removes them, as another publish's are in use.
void RemoveLeftovers(const SiteFolder& folder, SiteWriteReport& report) {
  const std::pair<std::string, int> folders[] = {{"", folder.out.get()},
                                                 {kSiteLevelFolder, folder.level.get()},
                                                 {kSitePlayerFolder, folder.player.get()}};
  for (const auto& [folder_name, dir_fd] : folders) {
    for (const std::string& name : Names(dir_fd)) {
      const std::optional<std::string> target = TemporaryFileTarget(name);
      if (!target) continue;
      const std::string path = folder_name.empty() ? *target : folder_name + "/" + *target;
      if (!IsSitePath(path) && path != kSiteManifestName && path != kSiteStateName && path != kSiteReplayName)
        continue;
      const std::string leftover = folder_name.empty() ? name : folder_name + "/" + name;
      if (const Result<bool> removed = RemoveSiteFile(dir_fd, name, folder.shown / leftover); !removed) {
        if (!report.error) report.error = removed.why_not();
        continue;
      }
      report.leftovers.push_back(leftover);
    }
  }
}

// A regular file (never a link) of the site as the file system tells it.
std::optional<SiteFileStamp> StampOf(const SiteFolder& folder, const std::string& path) {
  std::string name;
  const int dir_fd = folder.For(path, name);
  struct stat info {};
  if (::fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return SiteFileStamp{path, static_cast<std::uint64_t>(info.st_size),
                       static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                       static_cast<std::uint64_t>(info.st_ino)};
}

// Whether the state beside the manifest was left for these inputs, and
// every file it names, the manifest's and the manifest, stands as it was
// left: then the site is what a publish would make.
bool StateStands(const SiteFolder& folder, const std::string& inputs, const std::set<std::string>& manifest) {
  const FileBytes read = ReadFileBytesIn(folder.out.get(), kSiteStateName, kLargestState);
  if (!read.ok()) return false;
  const std::optional<SiteState> state =
      ParseSiteState({reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()});
  if (!state || state->inputs != inputs || state->files.size() != manifest.size() + 1) return false;
  std::set<std::string> named;
  for (const SiteFileStamp& file : state->files) {
    if (file.path != kSiteManifestName && manifest.count(file.path) == 0) return false;
    if (!named.insert(file.path).second || StampOf(folder, file.path) != file) return false;
  }
  return true;
}

// The state for inputs once the site's files are written: each file as it
// stands, the manifest too. Like the pages, it is replaced without the flush
// to the disk: a state that a power cut left empty does not read back, and
// one it left from the publish before names the files as that publish left
// them, their inodes and times, which the pages written since are not, so
// that either way the next publish does the whole work.
Result<> LeaveState(const SiteFolder& folder, const std::string& inputs, const std::set<std::string>& paths) {
  SiteState state{inputs, {}};
  std::vector<std::string> all(paths.begin(), paths.end());
  all.emplace_back(kSiteManifestName);
  for (const std::string& path : all) {
    std::optional<SiteFileStamp> stamp = StampOf(folder, path);
    if (!stamp) return WriteError{folder.shown / path, "it is no longer a regular file"};
    state.files.push_back(std::move(*stamp));
  }
  const std::string bytes = SiteStateBytes(state);
  return ReplaceFileIn(folder.out.get(), kSiteStateName,
                       {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, Flush::kNone,
                       folder.shown / kSiteStateName);
}

}  // namespace

bool IsSitePath(std::string_view path) {
  if (path == kSiteIndexPage || path == kSiteStyleSheet || path == kSiteHistoryPage ||
      path == kSiteComparePage || path == kSiteFeed || path == kSiteData)
    return true;
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos || !path.ends_with(".html")) return false;
  const std::string_view folder = path.substr(0, slash);
  const std::string_view stem = path.substr(slash + 1, path.size() - slash - 1 - 5);
  if (folder == kSitePlayerFolder) return IsSlug(stem);
  if (folder != kSiteLevelFolder || stem.size() != 2) return false;
  if (stem[0] < '0' || stem[0] > '9' || stem[1] < '0' || stem[1] > '9') return false;
  const int number = (stem[0] - '0') * 10 + (stem[1] - '0');
  return number >= 1 && number <= kLevelCount;
}

SiteWriteReport WriteSite(const fs::path& out_dir, std::span<const SiteFile> files,
                          const SiteFolderOptions& options) {
  SitePlan plan;
  for (const SiteFile& file : files) plan.paths.push_back(file.path);
  plan.make = [files](std::size_t i) { return files[i].bytes; };
  return WriteSite(out_dir, plan, options);
}

SiteWriteReport WriteSite(const fs::path& out_dir, const SitePlan& plan, const SiteFolderOptions& options) {
  return WriteSite(
      out_dir, [&plan](const FileDescriptor&) -> Result<SitePlan> { return plan; }, options);
}

SiteWriteReport WriteSite(const fs::path& out_dir,
                          const std::function<Result<SitePlan>(const FileDescriptor& carried)>& make_plan,
                          const SiteFolderOptions& options) {
  SiteWriteReport report;
  SiteFolder folder;
  folder.shown = out_dir;
  // Until the first file that was there already is written anew, a failure
  // takes back everything this publish made: its files, the manifest as it
  // was, and the folders it made.
  std::vector<std::string> made_files;
  bool manifest_was_there = false;
  std::optional<std::string> old_manifest;
  std::set<std::string> old_paths;
  bool taking_back = true;
  const auto take_back = [&] {
    for (const std::string& path : made_files) {
      std::string name;
      const int dir_fd = folder.For(path, name);
      ::unlinkat(dir_fd, name.c_str(), 0);
    }
    if (folder.out.valid()) {
      std::vector<std::string> ignored;
      // A manifest that could not be read stays as it was written here,
      // naming more than there is: the next publish cleans up after it.
      if (manifest_was_there && old_manifest)
        // Best done: where even this fails, the manifest names more than
        // there is, which the next publish cleans up after.
        static_cast<void>(WriteIfChanged(folder, kSiteManifestName, *old_manifest, ignored));
      else if (!manifest_was_there)
        ::unlinkat(folder.out.get(), kSiteManifestName, 0);
      for (auto made = folder.made_subfolders.rbegin(); made != folder.made_subfolders.rend(); ++made)
        ::unlinkat(folder.out.get(), made->c_str(), AT_REMOVEDIR);
    }
    for (auto made = folder.made_parents.rbegin(); made != folder.made_parents.rend(); ++made)
      ::unlinkat(options.base_fd, made->c_str(), AT_REMOVEDIR);
    report.written.clear();
  };
  try {
    folder.out = OpenOutFolder(out_dir, options.base_fd, folder.made_parents, report);
    if (!folder.out.valid() || !LockFolder(folder, options, report)) {
      if (!report.refusal) take_back();
      return report;
    }
    if (options.locked) options.locked();
    folder.level = OpenSubfolder(folder, kSiteLevelFolder, report);
    if (!report.error) folder.player = OpenSubfolder(folder, kSitePlayerFolder, report);
    if (report.error) {
      take_back();
      return report;
    }
    RemoveLeftovers(folder, report);

    manifest_was_there = IsRegularFile(folder.out.get(), kSiteManifestName);
    old_paths = ReadManifest(folder, old_manifest);
    if (options.inputs) {
      if (manifest_was_there && StateStands(folder, *options.inputs, old_paths)) {
        report.files = old_paths.size() + 1;
        report.unchanged = true;
        return report;
      }
    }
    // What the last publish left to go on from is read while it is set
    // aside, with the state, before anything is written: a publish that
    // fails or is killed from here on leaves the next one the whole work.
    const FileDescriptor carried(
        ::openat(folder.out.get(), kSiteReplayName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    for (const char* name : {kSiteStateName, kSiteReplayName}) {
      if (const Result<bool> removed = RemoveSiteFile(folder.out.get(), name, out_dir / name); !removed) {
        report.error = removed.why_not();
        take_back();
        return report;
      }
    }
    Result<SitePlan> made = make_plan(carried);
    if (!made) {
      report.unread = made.why_not();
      take_back();
      return report;
    }
    const SitePlan& plan = *made;
    const std::set<std::string> new_paths(plan.paths.begin(), plan.paths.end());
    report.files = new_paths.size() + 1;
    // The manifest names the new files before any is written, so that a
    // publish killed half way leaves none that the next one does not know of.
    std::set<std::string> both = old_paths;
    both.insert(new_paths.begin(), new_paths.end());
    std::vector<std::string> manifest_writes;
    if (both != old_paths || !manifest_was_there) {
      if (const Result<> written =
              WriteIfChanged(folder, kSiteManifestName, ManifestBytes(both), manifest_writes);
          !written) {
        report.error = written.why_not();
        take_back();
        return report;
      }
    }

    // The order of the writes: the files new to the site first, so that no
    // page is written with a link to one that is not there; then the pages
    // there already, the index last of all, as it links to most.
    std::vector<std::size_t> order;
    std::vector<bool> fresh(plan.paths.size());
    for (std::size_t i = 0; i < plan.paths.size(); ++i) {
      std::string name;
      const int dir_fd = folder.For(plan.paths[i], name);
      fresh[i] = old_paths.count(plan.paths[i]) == 0 || !IsRegularFile(dir_fd, name);
    }
    const auto add = [&](bool new_ones) {
      for (std::size_t i = 1; i < plan.paths.size(); ++i)
        if (fresh[i] == new_ones) order.push_back(i);
      if (!plan.paths.empty() && fresh[0] == new_ones) order.push_back(0);
    };
    add(true);
    add(false);

    MakeInOrder(
        order.size(), [&](std::size_t k) { return plan.make(order[k]); },
        [&](std::size_t k, std::string&& bytes) {
          const std::size_t i = order[k];
          const std::string& path = plan.paths[i];
          std::string name;
          const bool was_there = IsRegularFile(folder.For(path, name), name);
          if (taking_back && !fresh[i]) taking_back = false;
          if (const Result<> written = WriteIfChanged(folder, path, bytes, report.written); !written) {
            report.error = written.why_not();
            return false;
          }
          if (!was_there && taking_back) made_files.push_back(path);
          return true;
        });
    if (report.error) {
      if (taking_back) take_back();
      return report;
    }

    // The files no longer part of the site go last, once no page links to
    // them; a directory or anything else the user put in a page's place is
    // left alone.
    taking_back = false;
    for (const std::string& path : old_paths) {
      if (new_paths.count(path) != 0) continue;
      std::string name;
      const int dir_fd = folder.For(path, name);
      const Result<bool> removed = RemoveSiteFile(dir_fd, name, out_dir / path);
      if (!removed) {
        report.error = removed.why_not();
        return report;
      }
      if (!*removed) report.removed.push_back(path);
    }
    if (const Result<> written =
            WriteIfChanged(folder, kSiteManifestName, ManifestBytes(new_paths), manifest_writes);
        !written)
      report.error = written.why_not();
    if (!manifest_writes.empty()) report.written.push_back(kSiteManifestName);
    // The replay too: an older one that a power cut left goes on from the
    // history it names, which is still the history's beginning.
    if (!report.error && plan.carry) {
      if (Result<> written = ReplaceFileInWith(folder.out.get(), kSiteReplayName, plan.carry, Flush::kNone,
                                               out_dir / kSiteReplayName);
          !written)
        report.error = written.why_not();
    }
    if (!report.error && options.inputs) {
      if (Result<> left = LeaveState(folder, *options.inputs, new_paths); !left)
        report.error = left.why_not();
    }
    return report;
  } catch (...) {
    if (taking_back) take_back();
    throw;
  }
}

}  // namespace varnatek
