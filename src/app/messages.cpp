// The exit statuses' texts, the one error printer and the names it shows.
#include "app/messages.h"

#include <cerrno>
#include <cstring>

#include "book/book_save.h"

namespace varnatek {

std::string ShownText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  const auto escape = [&](unsigned char byte) {
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xf];
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) {
      escape(byte);
    } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // U+0080 to U+009F: a terminal in UTF-8 may take them as controls.
      escape(byte);
      escape(static_cast<unsigned char>(text[++i]));
    } else {
      shown += text[i];
    }
  }
  return shown;
}

void PrintError(std::FILE* err, std::string_view text) {
  const std::string line = "varnatek: " + ShownText(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), err);
  std::fflush(err);
}

void PrintUnwrittenHistory(std::FILE* err, std::string_view lines) {
  if (lines.empty()) return;
  PrintError(err, kUnwrittenHistoryText);
  std::fwrite(lines.data(), 1, lines.size(), err);
  std::fflush(err);
}

int OutputFailed(const Streams& streams) {
  PrintError(streams.err, std::string("cannot write standard output: ") + std::strerror(errno));
  return kWriteFailedStatus;
}

int WriteOutput(std::string_view text, const Streams& streams) {
  if (std::fwrite(text.data(), 1, text.size(), streams.out) != text.size() || std::fflush(streams.out) != 0)
    return OutputFailed(streams);
  return kDoneStatus;
}

std::string ShownName(const std::filesystem::path& file) {
  std::filesystem::path shown;
  bool leading = true;
  for (const std::filesystem::path& part : file) {
    if (leading && part == ".") continue;
    leading = false;
    shown /= part;
  }
  return shown.string();
}

std::string ShownShortName(const std::filesystem::path& file) {
  const std::filesystem::path normal = file.lexically_normal();
  const auto folder = [](const std::filesystem::path& name) {
    return name.has_parent_path() ? name.parent_path() : std::filesystem::path(".");
  };
  std::error_code error;
  if (normal != file && !std::filesystem::equivalent(folder(file), folder(normal), error))
    return ShownName(file);
  return ShownName(normal);
}

std::string ReadRefusalText(const std::filesystem::path& file, std::string_view why_not) {
  return "cannot read " + ShownName(file) + ": " + std::string(why_not);
}

std::string WriteErrorText(const WriteError& error) {
  return "cannot write " + ShownName(error.file) + ": " + error.reason;
}

}  // namespace varnatek
