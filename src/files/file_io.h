// Whole-file reading and the one way every file of the program is written:
// a complete temporary file in the same directory, renamed over the old one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace varnatek {

struct WriteError {
  std::filesystem::path file;
  std::string reason;
};

// Reads at most max_size bytes from the start of the file; nullopt when it
// cannot be opened (missing, a directory, no permission).
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& file,
                                                       std::size_t max_size);

// Replaces target with bytes, or leaves it exactly as it was. The bytes go
// to a new temporary file beside the target, are flushed to the disk, and the
// temporary file is renamed over the target; the directory is synced so the
// rename survives a power cut. On any failure the temporary file is removed
// and the reason comes back.
std::optional<WriteError> ReplaceFile(const std::filesystem::path& target,
                                      std::span<const std::uint8_t> bytes);

}  // namespace varnatek
