// Putting the site into its folder: only the files that changed are written
// (each to a temporary name and renamed), and a manifest of what the last
// publish made lets the next one remove the pages of players who are gone
// and the temporary files of a publish that was killed, while it touches
// nothing else in the folder.
#pragma once

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "files/result.h"
#include "site/site_pages.h"

namespace varnatek {

inline constexpr char kSiteManifestName[] = "varnatek-site.txt";

// Whether path (relative to the site's folder) is one that a site can hold:
// the index, the stylesheet, a level page or a player page. Only such paths
// are taken from a manifest, so a changed manifest cannot name another file.
bool IsSitePath(std::string_view path);

// How long a publish waits for another that is writing into the same
// folder before it gives up.
inline constexpr std::chrono::seconds kSiteLockWait{60};

struct SiteWriteReport {
  std::size_t files = 0;               // the files the site has, manifest included
  std::vector<std::string> written;    // the files whose bytes changed, manifest included
  std::vector<std::string> removed;    // pages of the last site that this one has not
  std::vector<std::string> leftovers;  // temporary files of a publish that was killed
  // Nothing was written: the folder is no directory, or another publish kept
  // it locked for the whole wait.
  std::optional<WriteError> refusal;
  std::optional<WriteError> error;  // the first write or removal that failed
  // What the plan could not be made from (the history), where it could not
  // be made: nothing was written.
  std::optional<WriteError> unread;
  // The state beside the manifest says the site stands as these inputs make
  // it: nothing was made, read or written.
  bool unchanged = false;
};

struct SiteFolderOptions {
  int base_fd = AT_FDCWD;  // the directory a relative out_dir is taken from
  std::chrono::milliseconds lock_wait = kSiteLockWait;
  // Called once when another publish holds the folder and this one waits.
  std::function<void()> waiting;
  // Called once the folder is locked, before anything in it is written.
  std::function<void()> locked;
  // What the site is made from (site_state.h), where the caller can tell it
  // without making the site: a publish that finds a state with the same
  // inputs, and every file as that state left it, makes nothing. A publish
  // sets the state aside before it writes anything, and leaves it anew last,
  // once every file and every removal has succeeded.
  std::optional<std::string> inputs;
};

// Writes files into out_dir, making it and its parents where they are
// missing; the files are named in the report as out_dir / path. The folder
// is locked for the whole write (flock on its own descriptor, so no lock file
// is left among the pages): a second publish into it waits for the first.
// Everything in it is reached through the descriptors of the folder and its
// two sub-folders: a symbolic link where a sub-folder or a file of the site
// belongs is replaced by a real folder or file, and nothing is written or
// removed through one.
//
// The files are made as they are written, a few at a time, on the page
// threads. The files new to the site are written first: where one fails,
// those written are removed, the manifest is put back, and the folders made
// are removed, so that nothing is changed. Then the files there already,
// the index last; and only at the end are the files removed that are no
// longer part of the site. While a publish runs, the manifest lists the old
// files and the new; once it has ended, only the new. A throw from making a
// file (std::bad_alloc) comes out of WriteSite once every thread is joined,
// after the same taking back where it came among the new files.
SiteWriteReport WriteSite(const std::filesystem::path& out_dir, const SitePlan& plan,
                          const SiteFolderOptions& options = {});
// The same where the plan is made only once the folder is locked, and only
// where the state does not show the site standing already; a plan that
// cannot be made is told in report.unread.
// make_plan is handed what the last publish left to go on from
// (kSiteReplayName, open for reading; not valid where there is none), and
// the plan's own is left in its place once the site stands.
SiteWriteReport WriteSite(const std::filesystem::path& out_dir,
                          const std::function<Result<SitePlan>(const FileDescriptor& carried)>& make_plan,
                          const SiteFolderOptions& options = {});
// The same for files made already.
SiteWriteReport WriteSite(const std::filesystem::path& out_dir, std::span<const SiteFile> files,
                          const SiteFolderOptions& options = {});

}  // namespace varnatek
