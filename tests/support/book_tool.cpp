// The tests' reader and writer of a book's fields, so that no script restates
// where a field lies in the store file: it reads and writes through the
// program's own codec (DecodeStoreFile, EncodeStoreFile). BOOK is a book
// directory (its varnatek.dat) or a file of the store file's form (a journal,
// a backup, a store file elsewhere). Rows (1 to 100), slots (1 to 92: the 90
// levels, then the internal and the OLP total) and presets (0 to 9) are
// numbered as the screen numbers them.
//
//   book_tool get BOOK FIELD...        each field's value, one a line
//   book_tool set BOOK FIELD VALUE...  sets each field, and writes the book back
//       FIELD is one of: name ROW (its bytes, to the first NUL), time ROW SLOT
//       (in hundredths, 0 for none), shown PRESET ROW (1 or 0), view WHICH
//       (a byte of where the user stood: multiplayer, column, row, first-level,
//       reference, level, shown1, shown2, shown3, rating)
//   book_tool new BOOK                 writes the book a first start makes
//   book_tool blank BOOK               writes a book of zeros: no names, no times
//   book_tool dump BOOK                a line per row: ROW, its 92 times
//                                      (blank-separated), its name in hex and
//                                      the presets 0 to 9 that show it (0 or 1
//                                      each), the four parts between tabs
//   book_tool load BOOK                lines of dump's form on standard input
//                                      over the rows they name (of a blank book
//                                      where BOOK has none), written back
//
// Exits 0, or 1 with a line on standard error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/store_file.h"
#include "files/file_io.h"

namespace varnatek {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& why) {
  std::cerr << "book_tool: " << why << "\n";
  std::exit(1);
}

fs::path StorePath(const fs::path& book) { return fs::is_directory(book) ? book / kStoreFileName : book; }

// The book in BOOK, read as the program reads it (a short file's missing
// part as zeros); missing_ok gives a blank book where there is none.
Book Read(const fs::path& book, bool missing_ok = false) {
  const FileBytes read = ReadFileBytes(StorePath(book), kStoreFileSize);
  if (read.missing && missing_ok) return Book{};
  if (!read.ok()) Fail("cannot read " + StorePath(book).string() + ": " + (read.missing ? "missing" : read.why_not));
  return DecodeStoreFile(read.bytes);
}

// Written in place, through a link, as a test's own write of the file would.
void Write(const fs::path& book, const Book& value) {
  const std::vector<std::uint8_t> bytes = EncodeStoreFile(value);
  std::ofstream out(StorePath(book), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) Fail("cannot write " + StorePath(book).string());
}

long Number(const std::string& text, long low, long high, const char* what) {
  std::size_t used = 0;
  long value = 0;
  try {
    value = std::stol(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || text.empty() || value < low || value > high)
    Fail(std::string(what) + " \"" + text + "\" is not from " + std::to_string(low) + " to " + std::to_string(high));
  return value;
}
int Row(const std::string& text) { return static_cast<int>(Number(text, 1, kPlayerCount, "row")) - 1; }
int Slot(const std::string& text) { return static_cast<int>(Number(text, 1, kSlotCount, "slot")) - 1; }
int Preset(const std::string& text) { return static_cast<int>(Number(text, 0, kPresetCount - 1, "preset")); }

// The field that args names from at, and how many words it took.
struct Field {
  std::string kind;
  int row = 0, slot = 0, preset = 0;
  std::uint8_t Book::*view = nullptr;
  int shown = -1;  // which of ShownPlayers, for view shown1 to shown3
};

template <typename B>
auto& ViewByte(B& book, const Field& f) {
  return f.shown >= 0 ? book.ShownPlayers[static_cast<std::size_t>(f.shown)] : book.*f.view;
}
Field TakeField(const std::vector<std::string>& args, std::size_t& at) {
  const auto word = [&]() -> const std::string& {
    if (at >= args.size()) Fail("a field is cut short");
    return args[at++];
  };
  Field field{word()};
  if (field.kind == "name") {
    field.row = Row(word());
  } else if (field.kind == "time") {
    field.row = Row(word());
    field.slot = Slot(word());
  } else if (field.kind == "shown") {
    field.preset = Preset(word());
    field.row = Row(word());
  } else if (field.kind == "view") {
    const std::string& which = word();
    const std::pair<const char*, std::uint8_t Book::*> bytes[] = {
        {"multiplayer", &Book::MultiplayerMode}, {"column", &Book::CursorColumn}, {"row", &Book::CursorRow},
        {"first-level", &Book::FirstRowLevel},   {"reference", &Book::ReferenceColumn},
        {"level", &Book::CurrentLevel},          {"rating", &Book::RatingMode}};
    for (const auto& [name, member] : bytes)
      if (which == name) field.view = member;
    for (int i = 0; i < 3; ++i)
      if (which == "shown" + std::to_string(i + 1)) field.shown = i;
    if (!field.view && field.shown < 0) Fail("no byte \"" + which + "\" of the view");
  } else {
    Fail("no field \"" + field.kind + "\" (name, time, shown or view)");
  }
  return field;
}

std::string Hex(std::string_view bytes) {
  std::string out;
  char two[3];
  for (const unsigned char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out;
}
std::string FromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) Fail("a name in hex has an odd length");
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const std::string two = hex.substr(i, 2);
    if (two.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) Fail("\"" + two + "\" is not hex");
    out += static_cast<char>(std::stoi(two, nullptr, 16));
  }
  return out;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() < 2) Fail("usage: book_tool get|set|new|blank|dump|load BOOK ...");
  const std::string& command = args[0];
  const fs::path book_path = args[1];
  std::size_t at = 2;
  if (command == "get") {
    const Book book = Read(book_path);
    if (at == args.size()) Fail("get needs a field");
    while (at < args.size()) {
      const Field f = TakeField(args, at);
      if (f.kind == "name") std::cout << NameText(book.PlayerNames[f.row]) << "\n";
      if (f.kind == "time") std::cout << book.TimeTable[f.row][f.slot] << "\n";
      if (f.kind == "shown") std::cout << (book.ShowPresets[f.preset][f.row] ? 1 : 0) << "\n";
      if (f.kind == "view") std::cout << static_cast<int>(ViewByte(book, f)) << "\n";
    }
  } else if (command == "set") {
    Book book = Read(book_path);
    if (at == args.size()) Fail("set needs a field and its value");
    while (at < args.size()) {
      const Field f = TakeField(args, at);
      if (at >= args.size()) Fail("the field " + f.kind + " has no value");
      const std::string& value = args[at++];
      if (f.kind == "name") {
        if (value.size() > static_cast<std::size_t>(kNameMaxLength)) Fail("the name \"" + value + "\" is longer than a name");
        book.PlayerNames[f.row].fill(0);
        SetName(book.PlayerNames[f.row], value);
      }
      if (f.kind == "time") book.TimeTable[f.row][f.slot] = static_cast<std::uint32_t>(Number(value, 0, 0xffffffffL, "time"));
      if (f.kind == "shown") book.ShowPresets[f.preset][f.row] = static_cast<std::uint8_t>(Number(value, 0, 1, "shown"));
      if (f.kind == "view") ViewByte(book, f) = static_cast<std::uint8_t>(Number(value, 0, 255, "view byte"));
    }
    Write(book_path, book);
  } else if (command == "new" || command == "blank") {
    if (args.size() != 2) Fail(command + " takes only BOOK");
    Write(book_path, command == "new" ? MakeDefaultBook() : Book{});
  } else if (command == "dump") {
    if (args.size() != 2) Fail("dump takes only BOOK");
    const Book book = Read(book_path);
    for (int row = 0; row < kPlayerCount; ++row) {
      std::cout << row + 1 << "\t";
      for (int slot = 0; slot < kSlotCount; ++slot) std::cout << (slot ? " " : "") << book.TimeTable[row][slot];
      std::cout << "\t" << Hex(NameText(book.PlayerNames[row])) << "\t";
      for (int preset = 0; preset < kPresetCount; ++preset) std::cout << (book.ShowPresets[preset][row] ? 1 : 0);
      std::cout << "\n";
    }
  } else if (command == "load") {
    if (args.size() != 2) Fail("load takes only BOOK");
    Book book = Read(book_path, true);
    std::string line;
    while (std::getline(std::cin, line)) {
      std::vector<std::string> parts;
      std::stringstream split(line);
      for (std::string part; std::getline(split, part, '\t');) parts.push_back(part);
      if (line.ends_with('\t')) parts.emplace_back();
      if (parts.size() != 4) Fail("not a line of dump's form: " + line);
      const int row = Row(parts[0]);
      std::stringstream times(parts[1]);
      for (int slot = 0; slot < kSlotCount; ++slot) {
        std::string time;
        if (!(times >> time)) Fail("row " + parts[0] + " has fewer than 92 times");
        book.TimeTable[row][slot] = static_cast<std::uint32_t>(Number(time, 0, 0xffffffffL, "time"));
      }
      const std::string name = FromHex(parts[2]);
      if (name.size() > static_cast<std::size_t>(kNameMaxLength)) Fail("the name of row " + parts[0] + " is longer than a name");
      book.PlayerNames[row].fill(0);
      SetName(book.PlayerNames[row], name);
      if (parts[3].size() != kPresetCount) Fail("row " + parts[0] + " names not 10 presets");
      for (int preset = 0; preset < kPresetCount; ++preset) book.ShowPresets[preset][row] = parts[3][preset] == '1';
    }
    Write(book_path, book);
  } else {
    Fail("no command \"" + command + "\" (get, set, new, blank, dump or load)");
  }
  if (!std::cout.flush()) Fail("cannot write standard output");
  return 0;
}

}  // namespace
}  // namespace varnatek

int main(int argc, char** argv) { return varnatek::Run(std::vector<std::string>(argv + 1, argv + argc)); }
