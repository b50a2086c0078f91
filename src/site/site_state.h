// What a publish leaves beside the manifest for the next one: what the site
// was made from (the book, the history as the file system saw it, the
// title and the options, the program), and each file of the site as it was
// left, so that a publish with nothing new can see that the site stands as
// it would make it, without reading the history or any page. The state is
// outside input: a state that does not read back whole, as this version
// writes it, is no state, and the next publish does the whole work.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnatek {

inline constexpr char kSiteStateName[] = "varnatek-site-state.txt";

// A file of the site as a publish left it: what fstatat tells of it.
struct SiteFileStamp {
  std::string path;  // relative to the site's folder, as the manifest names it
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const SiteFileStamp&, const SiteFileStamp&) = default;
};

struct SiteState {
  // What the site was made from, one line each, compared as a whole.
  std::string inputs;
  std::vector<SiteFileStamp> files;
  friend bool operator==(const SiteState&, const SiteState&) = default;
};

std::string SiteStateBytes(const SiteState& state);
// The state in bytes, or nullopt where they are not one this version wrote
// whole: another first line, a line cut short, a count or a path out of
// place, a check that does not match.
std::optional<SiteState> ParseSiteState(std::string_view bytes);

// The history file as the file system sees it (its size, inode and change
// times), one line for the inputs: a file that was appended to, rewritten
// or replaced gives another. Nothing of the file is read.
std::string HistoryStamp(const std::filesystem::path& history_file);

}  // namespace varnatek
