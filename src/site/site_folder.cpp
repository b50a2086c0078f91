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

#include "site/site_data.h"

namespace varnatek {
namespace {

namespace fs = std::filesystem;

constexpr char kManifestFirstLine[] = "varnatek site: the files the last publish made";
constexpr std::size_t kLargestManifest = 1 << 20;

std::string_view ManifestText(const FileBytes& read) {
  return {reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()};
}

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
FileDescriptor OpenOutFolder(const fs::path& out_dir, int base_fd, SiteWriteReport& report) {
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
      if (::mkdirat(base_fd, made.c_str(), 0777) != 0 && errno != EEXIST) {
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
FileDescriptor OpenSubfolder(const SiteFolder& folder, const char* name, SiteWriteReport& report) {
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
      if (::mkdirat(folder.out.get(), name, 0777) != 0 && errno != EEXIST) {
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

std::set<std::string> ReadManifest(const SiteFolder& folder) {
  std::set<std::string> paths;
  const FileBytes read = ReadFileBytesIn(folder.out.get(), kSiteManifestName, kLargestManifest);
  std::string_view text = ManifestText(read);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) break;  // a line cut short
    const std::string_view line = text.substr(0, end);
    if (IsSitePath(line)) paths.emplace(line);
    text.remove_prefix(end + 1);
  }
  return paths;
}

std::string ManifestBytes(const std::set<std::string>& paths) {
  std::string text = std::string(kManifestFirstLine) + "\n";
  for (const std::string& path : paths) text += path + "\n";
  return text;
}

// Whether the regular file (never a link) name in dir_fd holds bytes.
bool HoldsBytes(int dir_fd, const std::string& name, std::string_view bytes) {
  const FileBytes read = ReadFileBytesIn(dir_fd, name, bytes.size() + 1);
  return read.ok() && read.bytes.size() == bytes.size() &&
         (bytes.empty() || std::memcmp(read.bytes.data(), bytes.data(), bytes.size()) == 0);
}

std::optional<WriteError> WriteIfChanged(const SiteFolder& folder, const std::string& path,
                                         std::string_view bytes, std::vector<std::string>& written) {
  std::string name;
  const int dir_fd = folder.For(path, name);
  if (HoldsBytes(dir_fd, name, bytes)) return std::nullopt;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (auto error = ReplaceFileIn(dir_fd, name, {data, bytes.size()}, Flush::kNone, folder.shown / path))
    return error;
  written.push_back(path);
  return std::nullopt;
}

// Removes a file publish made, or a link of its name (never what the link
// leads to); a directory or anything else of that name is the user's and
// stays.
std::optional<WriteError> RemoveSiteFile(int dir_fd, const std::string& name, const fs::path& shown) {
  struct stat info {};
  if (::fstatat(dir_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return std::nullopt;
  if (::unlinkat(dir_fd, name.c_str(), 0) != 0 && errno != ENOENT) return ErrnoError(shown, errno);
  return std::nullopt;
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
      if (!IsSitePath(path) && path != kSiteManifestName) continue;
      const std::string leftover = folder_name.empty() ? name : folder_name + "/" + name;
      if (auto failed = RemoveSiteFile(dir_fd, name, folder.shown / leftover)) {
        if (!report.error) report.error = failed;
        continue;
      }
      report.leftovers.push_back(leftover);
    }
  }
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
  SiteWriteReport report;
  SiteFolder folder;
  folder.shown = out_dir;
  folder.out = OpenOutFolder(out_dir, options.base_fd, report);
  if (!folder.out.valid() || !LockFolder(folder, options, report)) return report;
  if (options.locked) options.locked();
  folder.level = OpenSubfolder(folder, kSiteLevelFolder, report);
  if (report.error) return report;
  folder.player = OpenSubfolder(folder, kSitePlayerFolder, report);
  if (report.error) return report;
  RemoveLeftovers(folder, report);

  const std::set<std::string> old_paths = ReadManifest(folder);
  std::set<std::string> new_paths;
  for (const SiteFile& file : files) new_paths.insert(file.path);
  report.files = new_paths.size() + 1;
  // The manifest names the new files before any is written, so that a publish
  // killed half way leaves none that the next one does not know of.
  std::set<std::string> both = old_paths;
  both.insert(new_paths.begin(), new_paths.end());
  std::vector<std::string> manifest_writes;
  if (both != old_paths) {
    if (auto error = WriteIfChanged(folder, kSiteManifestName, ManifestBytes(both), manifest_writes)) {
      report.error = error;
      return report;
    }
  }

  for (const SiteFile& file : files) {
    if (auto error = WriteIfChanged(folder, file.path, file.bytes, report.written); error && !report.error)
      report.error = error;
  }
  if (report.error) return report;
  for (const std::string& path : old_paths) {
    if (new_paths.count(path) != 0) continue;
    std::string name;
    const int dir_fd = folder.For(path, name);
    if (auto error = RemoveSiteFile(dir_fd, name, out_dir / path)) {
      report.error = error;
      return report;
    }
    report.removed.push_back(path);
  }
  if (auto error = WriteIfChanged(folder, kSiteManifestName, ManifestBytes(new_paths), manifest_writes))
    report.error = error;
  if (!manifest_writes.empty()) report.written.push_back(kSiteManifestName);
  return report;
}

}  // namespace varnatek
