// The site's state file: its text, read back with every line checked.
#include "site/site_state.h"

#include <sys/stat.h>

#include <charconv>

#include "book/history.h"

namespace varnatek {
namespace {

constexpr std::string_view kStateFirstLine = "varnatek site state 1\n";
constexpr std::string_view kCheckLabel = "check\t";
// More lines or files than any site of 100 players holds.
constexpr std::uint64_t kMostLines = 4096;

// The next line of text without its '\n'; nullopt where none is left whole.
std::optional<std::string_view> TakeLine(std::string_view& text) {
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return line;
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "label\tcount": the count, where the line is that.
std::optional<std::uint64_t> CountLine(std::string_view line, std::string_view label) {
  std::uint64_t count = 0;
  if (!line.starts_with(label) || line.size() <= label.size() || line[label.size()] != '\t' ||
      !ReadNumber(line.substr(label.size() + 1), count) || count > kMostLines)
    return std::nullopt;
  return count;
}

std::optional<SiteFileStamp> StampLine(std::string_view line) {
  std::string_view fields[4];
  for (int i = 0; i < 3; ++i) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    fields[i] = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  fields[3] = line;
  SiteFileStamp stamp;
  stamp.path = fields[0];
  if (stamp.path.empty() || !ReadNumber(fields[1], stamp.size) || !ReadNumber(fields[2], stamp.modified_ns) ||
      !ReadNumber(fields[3], stamp.inode))
    return std::nullopt;
  return stamp;
}

std::string Checksum(std::string_view text) {
  return StoreChecksum({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

}  // namespace

std::string SiteStateBytes(const SiteState& state) {
  std::string text(kStateFirstLine);
  std::size_t input_lines = 0;
  for (const char c : state.inputs) input_lines += c == '\n';
  text += "inputs\t" + std::to_string(input_lines) + "\n" + state.inputs;
  text += "files\t" + std::to_string(state.files.size()) + "\n";
  for (const SiteFileStamp& file : state.files)
    text += file.path + "\t" + std::to_string(file.size) + "\t" + std::to_string(file.modified_ns) + "\t" +
            std::to_string(file.inode) + "\n";
  text += std::string(kCheckLabel) + Checksum(text) + "\n";
  return text;
}

std::optional<SiteState> ParseSiteState(std::string_view bytes) {
  const std::size_t check_at = bytes.rfind(kCheckLabel);
  if (!bytes.starts_with(kStateFirstLine) || check_at == std::string_view::npos ||
      (check_at > 0 && bytes[check_at - 1] != '\n') ||
      bytes.substr(check_at + kCheckLabel.size()) != Checksum(bytes.substr(0, check_at)) + "\n")
    return std::nullopt;
  std::string_view text = bytes.substr(kStateFirstLine.size(), check_at - kStateFirstLine.size());
  SiteState state;
  std::optional<std::string_view> line = TakeLine(text);
  const std::optional<std::uint64_t> input_lines = line ? CountLine(*line, "inputs") : std::nullopt;
  if (!input_lines) return std::nullopt;
  for (std::uint64_t i = 0; i < *input_lines; ++i) {
    line = TakeLine(text);
    if (!line) return std::nullopt;
    state.inputs += std::string(*line) + "\n";
  }
  line = TakeLine(text);
  const std::optional<std::uint64_t> files = line ? CountLine(*line, "files") : std::nullopt;
  if (!files) return std::nullopt;
  for (std::uint64_t i = 0; i < *files; ++i) {
    line = TakeLine(text);
    std::optional<SiteFileStamp> stamp = line ? StampLine(*line) : std::nullopt;
    if (!stamp) return std::nullopt;
    state.files.push_back(std::move(*stamp));
  }
  if (!text.empty()) return std::nullopt;
  return state;
}

std::string HistoryStamp(const std::filesystem::path& history_file) {
  struct stat info {};
  if (::stat(history_file.c_str(), &info) != 0) return "history\tnone\n";
  const auto ns = [](const timespec& t) {
    return std::to_string(static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec);
  };
  return "history\t" + std::to_string(info.st_size) + "\t" + std::to_string(info.st_dev) + "\t" +
         std::to_string(info.st_ino) + "\t" + ns(info.st_mtim) + "\t" + ns(info.st_ctim) + "\n";
}

}  // namespace varnatek
