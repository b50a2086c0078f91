// The bytes the program sends for each key, held against a recorded session:
// the real binary on a bare pty of 80x50 and of 80x24 (the window onto the
// screen) goes through every view and every modal screen, a killed run and
// the recovery screen after it, the window's scroll keys and resizes, and
// each step's output must be the recorded one byte for byte, as must every
// file the session leaves. The session and how to record it again are in
// fixtures/key_bytes/README.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty_driver.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using namespace std::chrono_literals;
using testing::HexBytes;
using testing::PtyDriver;
using testing::ReadText;
using testing::TempDir;
namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(VARNATEK_FIXTURES) / "key_bytes";

// How long no byte may come for a step's output to be complete once the
// bytes recorded for it have come; a recording, which knows no size, waits
// longer.
constexpr auto kQuiet = 100ms;
constexpr auto kRecordingQuiet = 400ms;
constexpr auto kStepLimit = 20s;

// The time every file of the book directory is given when a run ends, in a
// program that shows times in UTC.
constexpr time_t kFixedTime = 1767268800;  // 2026-01-01 12:00 UTC

struct Step {
  enum Kind { kStart, kKey, kResize, kWait, kKill, kEnd } kind = kKey;
  std::string line;                      // as the script gives it: the step's name in a report
  std::string bytes;                     // of a key
  unsigned short columns = 0, rows = 0;  // of a resize; 0 for the starting size
};

// \e, \r, \t, \\ and \xNN.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    if (c == 'e') {
      out += '\x1b';
    } else if (c == 'r') {
      out += '\r';
    } else if (c == 't') {
      out += '\t';
    } else if (c == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<Step> ReadScript(const fs::path& file) {
  std::vector<Step> steps;
  std::istringstream in(ReadText(file));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    Step step;
    step.line = line;
    const std::string first = line.substr(0, line.find(' '));
    if (first == "@start") {
      step.kind = Step::kStart;
    } else if (first == "@kill") {
      step.kind = Step::kKill;
    } else if (first == "@end") {
      step.kind = Step::kEnd;
    } else if (first == "@wait") {
      step.kind = Step::kWait;
      step.bytes = line.substr(first.size() + 1);
    } else if (first == "@resize") {
      step.kind = Step::kResize;
      const std::string size = line.substr(first.size() + 1);
      if (size != "back" && std::sscanf(size.c_str(), "%hux%hu", &step.columns, &step.rows) != 2)
        throw std::runtime_error("bad resize: " + line);
    } else {
      step.bytes = Unescape(first);
    }
    steps.push_back(step);
  }
  return steps;
}

// What a session left: the output of each step, then each file in the book
// directory (the history aside, whose entries carry the moment of the save).
struct Record {
  std::string name;
  std::string bytes;
  friend bool operator==(const Record&, const Record&) = default;
};

// A record is "SIZE NAME\n", the bytes, "\n".
std::string Encode(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records)
    out += std::to_string(r.bytes.size()) + " " + r.name + "\n" + r.bytes + "\n";
  return out;
}

std::vector<Record> Decode(const std::string& text) {
  std::vector<Record> records;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t line_end = text.find('\n', at);
    if (line_end == std::string::npos) break;
    const std::string header = text.substr(at, line_end - at);
    const std::size_t space = header.find(' ');
    const std::size_t size = std::stoul(header.substr(0, space));
    records.push_back({header.substr(space + 1), text.substr(line_end + 1, size)});
    at = line_end + 1 + size + 1;
  }
  return records;
}

// Empty when they are the same; else where they part, with the bytes around.
std::string FirstDifference(const Record& want, const Record& got) {
  if (want == got) return {};
  if (want.name != got.name) return "the step \"" + got.name + "\" where \"" + want.name + "\" was recorded";
  const auto [w, g] = std::mismatch(want.bytes.begin(), want.bytes.end(), got.bytes.begin(), got.bytes.end());
  const std::size_t at = static_cast<std::size_t>(w - want.bytes.begin());
  const std::size_t from = at < 24 ? 0 : at - 24;
  return "\"" + got.name + "\": " + std::to_string(got.bytes.size()) + " bytes where " +
         std::to_string(want.bytes.size()) + " were recorded, first different at offset " +
         std::to_string(at) + "\n  before:  " + HexBytes(want.bytes.substr(from, at - from)) +
         "\n  recorded:" + HexBytes(want.bytes.substr(at, 24)) +
         "\n  sent:    " + HexBytes(got.bytes.substr(at, 24));
}

class Session {
 public:
  Session(unsigned short columns, unsigned short rows) : columns_(columns), rows_(rows) {
    fs::create_directories(book_ / "save");
    fs::copy_file(kFixtures / "stats.txt", game_ / "stats.txt");
    fs::copy_file(kFixtures / "book.dat", book_ / "varnatek.dat");
  }

  // Runs the script; with recorded, each step waits for as many bytes as
  // were recorded for it and the session stops at the first that differs,
  // which failure then names.
  std::vector<Record> Run(const std::vector<Step>& script, const std::vector<Record>* recorded,
                          std::string& failure) {
    std::vector<Record> records;
    for (const Step& step : script) {
      const std::size_t i = records.size();
      const std::size_t expected = recorded && i < recorded->size() ? (*recorded)[i].bytes.size() : 0;
      records.push_back({step.line, Do(step, expected, recorded != nullptr)});
      if (!failure_.empty()) {
        failure = "at \"" + step.line + "\": " + failure_;
        return records;
      }
      if (recorded) {
        const Record want = i < recorded->size() ? (*recorded)[i] : Record{"(nothing)", {}};
        failure = FirstDifference(want, records.back());
        if (!failure.empty()) {
          failure = "step " + std::to_string(i + 1) + ", " + failure;
          return records;
        }
      }
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(book_))
      if (entry.is_regular_file() && entry.path().filename() != "varnatek.log") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
      records.push_back({"file " + fs::relative(file, book_).string(), ReadText(file)});
    return records;
  }

 private:
  std::string Do(const Step& step, std::size_t expected, bool comparing) {
    switch (step.kind) {
      case Step::kStart:
        program_ = std::make_unique<PtyDriver>(std::vector<std::string>{VARNATEK_BINARY}, book_,
                                               "xterm-256color", columns_, rows_);
        if (!program_->started()) failure_ = "the program did not start";
        break;
      case Step::kKey:
        if (!program_->Write(step.bytes)) failure_ = "the key could not be written";
        break;
      case Step::kResize:
        if (!program_->Resize(step.columns ? step.columns : columns_, step.rows ? step.rows : rows_))
          failure_ = "the pty could not be resized";
        break;
      case Step::kWait: {
        // Files the program writes behind the keys' backs (the journal, from
        // a thread of its own, a short while after a change).
        const auto deadline = std::chrono::steady_clock::now() + kStepLimit;
        while (!fs::exists(book_ / step.bytes) && std::chrono::steady_clock::now() < deadline)
          program_->ReadUntilQuiet(10ms, 10ms);
        if (!fs::exists(book_ / step.bytes)) failure_ = step.bytes + " was never written";
        // What came meanwhile is this step's.
        return program_->ReadUntilQuiet(0ms, 0ms);
      }
      case Step::kKill:
        program_->Signal(SIGKILL);
        [[fallthrough]];
      case Step::kEnd: {
        const int status = program_->Finish(kStepLimit);
        const int wanted = step.kind == Step::kKill ? 128 + SIGKILL : 0;
        if (status != wanted)
          failure_ =
              "exit status " + std::to_string(status) + " where " + std::to_string(wanted) + " was due";
        // The recovery screen shows when the journal was last written.
        for (const auto& entry : fs::recursive_directory_iterator(book_)) {
          const timespec times[2] = {{kFixedTime, 0}, {kFixedTime, 0}};
          ::utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
        return program_->ReadUntilQuiet(0ms, 0ms);
      }
    }
    if (!failure_.empty()) return {};
    // The step's output is complete once the program has read its key, what
    // was recorded for it has come, and then nothing more.
    // Too few bytes leave the wait at its limit; what came is then reported
    // as the difference.
    program_->ReadUntilTaken(expected, kStepLimit);
    return program_->ReadUntilQuiet(comparing ? kQuiet : kRecordingQuiet,
                                    comparing ? kQuiet : kRecordingQuiet);
  }

  TempDir scratch_;
  fs::path game_ = scratch_.path() / "game";
  fs::path book_ = game_ / "book";
  unsigned short columns_, rows_;
  std::unique_ptr<PtyDriver> program_;
  std::string failure_;
};

// VARNATEK_RECORD_KEY_BYTES=1 records the fixtures again instead.
void CheckSession(unsigned short columns, unsigned short rows) {
  ::setenv("TZ", "UTC0", 1);  // the program inherits it
  const std::vector<Step> script = ReadScript(kFixtures / "session.txt");
  const fs::path fixture = kFixtures / (std::to_string(columns) + "x" + std::to_string(rows) + ".bytes");
  std::string failure;
  if (const char* record = std::getenv("VARNATEK_RECORD_KEY_BYTES"); record && *record == '1') {
    const std::vector<Record> records = Session(columns, rows).Run(script, nullptr, failure);
    ASSERT_TRUE(failure.empty()) << failure;
    std::ofstream(fixture, std::ios::binary) << Encode(records);
    GTEST_SKIP() << "recorded " << fixture.filename();
  }
  const std::vector<Record> recorded = Decode(ReadText(fixture));
  ASSERT_FALSE(recorded.empty()) << "no recorded session in " << fixture.filename();
  const std::vector<Record> records = Session(columns, rows).Run(script, &recorded, failure);
  EXPECT_TRUE(failure.empty()) << failure;
  if (!failure.empty()) return;
  // The files the session left.
  ASSERT_EQ(records.size(), recorded.size()) << "the session left other files";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::string difference = FirstDifference(recorded[i], records[i]);
    EXPECT_TRUE(difference.empty()) << difference;
  }
}

TEST(BytesPerKey, TheFullScreenSessionSendsTheRecordedBytes) { CheckSession(80, 50); }

TEST(BytesPerKey, TheWindowOnTwentyFourRowsSendsTheRecordedBytes) { CheckSession(80, 24); }

}  // namespace
}  // namespace varnatek
