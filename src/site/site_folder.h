// Putting the site into its folder: only the files that changed are written
// (each to a temporary name and renamed), and a manifest of what the last
// publish made lets the next one remove the pages of players who are gone
// and the temporary files of a publish that was killed, while it touches
// nothing else in the folder.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "site/site_pages.h"

namespace varnatek {

inline constexpr char kSiteManifestName[] = "varnatek-site.txt";

// Whether path (relative to the site's folder) is one that a site can hold:
// the index, the stylesheet, a level page or a player page. Only such paths
// are taken from a manifest, so a changed manifest cannot name another file.
bool IsSitePath(std::string_view path);

struct SiteWriteReport {
  std::vector<std::string> written;  // the files whose bytes changed, manifest included
  std::vector<std::string> removed;  // pages of the last site that this one has not, and leftovers
  std::optional<WriteError> error;   // the first write or removal that failed
};

// Writes files into out_dir, making it and its folders where they are missing.
SiteWriteReport WriteSite(const std::filesystem::path& out_dir, std::span<const SiteFile> files);

}  // namespace varnatek
