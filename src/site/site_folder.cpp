// Writing the site's folder.
#include "site/site_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>

namespace varnatek {
namespace {

namespace fs = std::filesystem;

// Brings a folder in line with a set of pages and leaves foreign files alone. WriteSite clears
// leftover temporary files, reads the old manifest, widens it to the old and new paths together,
// writes the pages that changed, removes the stale ones and at last narrows the manifest to the
// new set. That order matters: when a write or removal fails, the wide manifest stays, and the
// next run still knows the files it may have to remove.
constexpr char kManifestFirstLine[] = "varnatek site: the files the last publish made";
constexpr std::size_t kLargestManifest = 1 << 20;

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

std::set<std::string> ReadManifest(const fs::path& out_dir) {
  std::set<std::string> paths;
  const FileBytes read = ReadFileBytes(out_dir / kSiteManifestName, kLargestManifest);
  std::string_view text = ManifestText(read);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) break;  // a line cut short
    const std::string_view line = text.substr(0, end);
    // The heading line needs no case of its own: it is not a site path and drops out here with
    // other foreign lines.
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

bool HoldsBytes(const fs::path& file, std::string_view bytes) {
  // One byte more than expected is asked for, so that a longer file with the same beginning does
  // not count as equal.
  const FileBytes read = ReadFileBytes(file, bytes.size() + 1);
  return read.ok() && read.bytes.size() == bytes.size() &&
         (bytes.empty() || std::memcmp(read.bytes.data(), bytes.data(), bytes.size()) == 0);
}

// An empty result means success, whether the file was written or already held the bytes; the path
// joins written in the first case alone.
std::optional<WriteError> WriteIfChanged(const fs::path& out_dir, const std::string& path,
                                         std::string_view bytes, std::vector<std::string>& written) {
  const fs::path file = out_dir / path;
  if (HoldsBytes(file, bytes)) return std::nullopt;
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (auto error = ReplaceFile(file, {data, bytes.size()}, Flush::kNone)) return error;
  written.push_back(path);
  return std::nullopt;
}

// Removes a file publish made; a directory or anything else of that name is
// the user's and stays.
std::optional<WriteError> RemoveSiteFile(const fs::path& file) {
  // lstat looks at a symbolic link itself, and unlink below removes the link and not the file it
  // points to.
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return std::nullopt;
  // A file that vanished since the lstat is as good as removed, so ENOENT is no error.
  if (::unlink(file.c_str()) != 0 && errno != ENOENT) return WriteError{file, std::strerror(errno)};
  return std::nullopt;
}

// The temporary files a killed publish left: ReplaceFile's names for a file
// that a site can hold, in the folders a site has.
void RemoveLeftovers(const fs::path& out_dir, SiteWriteReport& report) {
  for (const std::string folder : {"", kSiteLevelFolder, kSitePlayerFolder}) {
    std::error_code error;
    // With the error code passed, a folder that cannot be opened gives an empty walk instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(out_dir / folder, error)) {
      const std::string name = entry.path().filename().string();
      const std::optional<std::string> target = TemporaryFileTarget(name);
      if (!target) continue;
      const std::string path = folder.empty() ? *target : folder + "/" + *target;
      // The manifest is no site path, yet it is written through a temporary file too, so its name
      // is let through separately.
      if (!IsSitePath(path) && path != kSiteManifestName) continue;
      if (auto failed = RemoveSiteFile(entry.path())) {
        // The first failure is kept and the walk goes on. WriteSite then still writes the pages,
        // but removes no old ones.
        if (!report.error) report.error = failed;
        continue;
      }
      report.removed.push_back(folder.empty() ? name : folder + "/" + name);
    }
  }
}

}  // namespace

bool IsSitePath(std::string_view path) {
  if (path == kSiteIndexPage || path == kSiteStyleSheet) return true;
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos || !path.ends_with(".html")) return false;
  const std::string_view folder = path.substr(0, slash);
  // In "player/ann-2.html" the slash is at 6 and the size is 17, so the stem has 17 - 6 - 1 - 5 =
  // 5 characters. The length cannot wrap below zero, because the slash stands before the five of
  // ".html".
  const std::string_view stem = path.substr(slash + 1, path.size() - slash - 1 - 5);
  if (folder == kSitePlayerFolder) return IsSlug(stem);
  // Level pages have exactly two digits, as LevelPagePath makes them: "07" passes, while "7", "00"
  // and "91" fail.
  if (folder != kSiteLevelFolder || stem.size() != 2) return false;
  if (stem[0] < '0' || stem[0] > '9' || stem[1] < '0' || stem[1] > '9') return false;
  const int number = (stem[0] - '0') * 10 + (stem[1] - '0');
  return number >= 1 && number <= kLevelCount;
}

SiteWriteReport WriteSite(const fs::path& out_dir, std::span<const SiteFile> files) {
  SiteWriteReport report;
  for (const char* folder : {kSiteLevelFolder, kSitePlayerFolder}) {
    std::error_code error;
    fs::create_directories(out_dir / folder, error);
    if (error) {
      report.error = WriteError{out_dir / folder, error.message()};
      return report;
    }
  }
  RemoveLeftovers(out_dir, report);

  const std::set<std::string> old_paths = ReadManifest(out_dir);
  std::set<std::string> new_paths;
  for (const SiteFile& file : files) new_paths.insert(file.path);
  // The manifest names the new files before any is written, so that a publish
  // killed half way leaves none that the next one does not know of.
  std::set<std::string> both = old_paths;
  both.insert(new_paths.begin(), new_paths.end());
  std::vector<std::string> manifest_writes;
  // When the new site adds no path, the old manifest already covers everything and this first
  // write is skipped.
  if (both != old_paths) {
    if (auto error = WriteIfChanged(out_dir, kSiteManifestName, ManifestBytes(both), manifest_writes)) {
      report.error = error;
      return report;
    }
  }

  for (const SiteFile& file : files) {
    if (auto error = WriteIfChanged(out_dir, file.path, file.bytes, report.written); error && !report.error)
      report.error = error;
  }
  // A failed write ends the run before any old page goes, and the wide manifest keeps both sets on
  // record.
  if (report.error) return report;
  for (const std::string& path : old_paths) {
    if (new_paths.count(path) != 0) continue;
    if (auto error = RemoveSiteFile(out_dir / path)) {
      report.error = error;
      return report;
    }
    report.removed.push_back(path);
  }
  if (auto error = WriteIfChanged(out_dir, kSiteManifestName, ManifestBytes(new_paths), manifest_writes))
    report.error = error;
  // The manifest may have been written twice, wide and then narrow, but is reported once.
  if (!manifest_writes.empty()) report.written.push_back(kSiteManifestName);
  return report;
}

}  // namespace varnatek
