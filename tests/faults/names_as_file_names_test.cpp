// Player names and typed base names holding any byte, used as file names for
// player files and pel files: whatever they hold, nothing is written or read
// anywhere but directly in save/, and a name with '/' writes and reads
// nothing at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/command_loop.h"
#include "book/player_file.h"
#include "book/store_file.h"
#include "files/file_io.h"
#include "support/scripted_console.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedConsole;
using testing::TempDir;

using Tree = std::map<fs::path, std::optional<std::string>>;
Tree TreeBelow(const fs::path& dir) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    tree[entry.path()] = entry.is_directory() ? std::nullopt : std::optional(testing::ReadText(entry.path()));
  return tree;
}

// The files a run added or changed; a file removed is reported as well.
std::set<fs::path> Changed(const Tree& before, const Tree& after) {
  std::set<fs::path> changed;
  for (const auto& [path, content] : after)
    if (auto old = before.find(path); old == before.end() || old->second != content) changed.insert(path);
  for (const auto& [path, content] : before)
    if (!after.contains(path)) changed.insert(path);
  return changed;
}

// A name that begins with '/' would make the path of its file absolute, far
// outside the test's own directory. Should the program ever write one, the
// guard removes it again and says so.
class OutsideGuard {
 public:
  OutsideGuard(const fs::path& root, const fs::path& save, std::initializer_list<std::string_view> names) {
    for (const std::string_view name : names)
      for (const char* extension : {".pel", ".tim"}) {
        const fs::path path = save / (std::string(name) + extension);
        if (!path.string().starts_with(root.string()) && !fs::exists(path)) watched_.push_back(path);
      }
  }
  OutsideGuard(const OutsideGuard&) = delete;
  OutsideGuard& operator=(const OutsideGuard&) = delete;
  ~OutsideGuard() { Check(); }

  std::string Check() {
    std::string problems;
    for (const fs::path& path : watched_)
      if (std::error_code ignored; fs::remove(path, ignored)) problems += "wrote " + path.string() + "\n";
    return problems;
  }

 private:
  std::vector<fs::path> watched_;
};

// A 384-byte player file that must never be read: its name gives it away.
std::vector<std::uint8_t> DecoyPlayerFile() {
  std::vector<std::uint8_t> bytes(kPlayerFileSize, 0x11);
  const std::string name = "Decoy";
  std::copy(name.begin(), name.end() + 1, bytes.begin());
  return bytes;
}

// A game directory three levels below the test's own, so that every ".." a
// name could climb stays inside it, with decoy player files and pel files
// wherever a name with '/' could lead.
class NamesAsFileNames : public ::testing::Test {
 protected:
  void SetUp() override {
    // Thousands of files are written here; where they go is the question,
    // not whether they reach the disk, so the replace's flush does nothing.
    SetSyncFunctionForTesting([](int) { return 0; });
    fs::create_directories(save_ / "a");
    for (const fs::path& place : {save_ / "a", book_dir_, book_dir_.parent_path(), dir_.path()}) {
      testing::WriteBytes(place / "b.tim", DecoyPlayerFile());
      testing::WriteBytes(place / "x.tim", DecoyPlayerFile());
      testing::WriteText(place / "x.pel", " 1\r\n");
    }
  }

  void TearDown() override { SetSyncFunctionForTesting(nullptr); }

  // The cursor sits on the third column: the player that N names, X exports,
  // S saves and L loads.
  Book RunSession(Book book, std::initializer_list<std::string_view> texts, std::string_view keys) {
    book.CursorColumn = 2;
    ScriptedConsole console;
    auto text = texts.begin();
    for (const char key : keys) {
      console.Keys({static_cast<std::uint8_t>(key)});
      // Each of N, L and S is followed by its text and Enter.
      if (key == 'n' || key == 'l' || key == 's') console.Type(*text++).Keys({kEnter});
    }
    console.Keys({kEsc});
    ViewState session;
    RunCommandLoop(book, session, console, book_dir_);
    return book;
  }

  // The files a name may lead to: save/<name><extension>, and only when the
  // name holds no '/'. "." and ".." may be refused as well.
  std::string Check(std::string_view name, const std::set<fs::path>& changed,
                    std::initializer_list<const char*> extensions) const {
    std::set<fs::path> expected;
    if (name.find('/') == std::string_view::npos)
      for (const char* extension : extensions) expected.insert(save_ / (std::string(name) + extension));
    const bool may_refuse = name.empty() || name == "." || name == "..";
    for (const fs::path& path : changed)
      if (!expected.contains(path)) return "wrote " + path.string();
    if (!may_refuse && changed != expected) return "did not write every file the name gives";
    return {};
  }

  TempDir dir_;
  fs::path book_dir_ = dir_ / "g" / "game" / "book";
  fs::path save_ = book_dir_ / kSaveDirectoryName;
};

// Typed names: every byte but those the box takes for itself (0 begins an
// extended key, 8 is Backspace, 13 is Enter), alone, inside a name and fifteen
// times over, and names that climb or name a directory.
std::vector<std::string> TypedNames() {
  std::vector<std::string> names = {
      "..", ".", "/", "a/b", "../x", "../../x", "../../../x", "..\\..", "", "a b", std::string(15, '\xFF')};
  // The control bytes never reach a typed text (the box refuses them); names
  // from files bring them, below.
  for (int byte = ' '; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    names.push_back(std::string(1, c));
    names.push_back(std::string("a") + c + "b");
    names.push_back(std::string(15, c));
  }
  return names;
}

TEST_F(NamesAsFileNames, TypedNamesNeverLeaveSave) {
  for (const std::string& name : TypedNames()) {
    const std::string base = name.substr(0, 8);  // the "Filename" box takes eight
    const Tree before = TreeBelow(dir_.path());
    const Book start = MakeDefaultBook();
    OutsideGuard outside(dir_.path(), save_, {name, base});
    // Name the player, export the pel file, load (which finds that pel file
    // when the name is short enough to be the base name, and no decoy ever),
    // and save.
    const Book book = RunSession(start, {name, base, base}, "nxls");
    ASSERT_EQ(outside.Check(), "");
    const std::set<fs::path> changed = Changed(before, TreeBelow(dir_.path()));
    std::set<fs::path> pel_changes, tim_changes;
    for (const fs::path& path : changed)
      (path.string().ends_with(".pel") ? pel_changes : tim_changes).insert(path);
    ASSERT_EQ(Check(name.substr(0, kNameMaxLength), pel_changes, {".pel"}), "") << "name \"" << name << "\"";
    ASSERT_EQ(Check(base, tim_changes, {".tim"}), "") << "base name \"" << base << "\"";
    ASSERT_NE(NameText(book.PlayerNames[2]), "Decoy") << "a decoy was read";
    ASSERT_EQ(book.TimeTable[2], start.TimeTable[2]) << "a decoy was read";
    for (const fs::path& path : changed) fs::remove(path);
  }
}

// Name fields that come with a player file or a store file hold any byte,
// 8 and 13 included, and may lack their terminator.
std::vector<PlayerName> NameFields() {
  std::vector<PlayerName> fields;
  auto field = [&fields](std::string_view text) {
    PlayerName name{};
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), kNameFieldSize), name.begin());
    fields.push_back(name);
  };
  for (const char* text : {"..", ".", "/", "a/b", "../../x"}) field(text);
  for (int byte = 1; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    field(std::string("a") + c + "b");
    field(std::string(15, c));
    field(std::string(16, c));  // no terminator
  }
  return fields;
}

TEST_F(NamesAsFileNames, NamesFromFilesNeverLeaveSave) {
  for (const PlayerName& field : NameFields()) {
    const std::string_view name = NameText(field);
    // Through a player file: L reads the name field, X exports under it.
    std::vector<std::uint8_t> tim(kPlayerFileSize, 0);
    std::copy(field.begin(), field.end(), tim.begin());
    testing::WriteBytes(save_ / "t.tim", tim);
    Tree before = TreeBelow(dir_.path());
    OutsideGuard outside(dir_.path(), save_, {name});
    Book book = RunSession(MakeDefaultBook(), {"t"}, "lx");
    ASSERT_EQ(outside.Check(), "");
    ASSERT_EQ(book.PlayerNames[2], field);
    std::set<fs::path> changed = Changed(before, TreeBelow(dir_.path()));
    ASSERT_EQ(Check(name, changed, {".pel"}), "") << "a name from a player file";
    for (const fs::path& path : changed) fs::remove(path);

    // Through the store file: the book holds the name as it stood there.
    Book stored = MakeDefaultBook();
    stored.PlayerNames[2] = field;
    before = TreeBelow(dir_.path());
    RunSession(stored, {}, "x");
    ASSERT_EQ(outside.Check(), "");
    changed = Changed(before, TreeBelow(dir_.path()));
    ASSERT_EQ(Check(name, changed, {".pel"}), "") << "a name from the store file";
    for (const fs::path& path : changed) fs::remove(path);
  }
}

}  // namespace
}  // namespace varnatek
