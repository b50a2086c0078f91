// The import, the exports and the player files in the real program, in a
// real terminal: the binary runs under tmux in a copy of the sample game
// directory, keys are sent, and the pane and the files are looked at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "book/store_file.h"
#include "support/temp_dir.h"

namespace varnatek {
namespace {

using testing::ReadText;
using testing::TempDir;

const std::filesystem::path kGameDir = std::filesystem::path(VARNATEK_EXAMPLES) / "game";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// One tmux server of its own per test, with no status line, so that the pane
// is the whole 80x50 window.
class Terminal {
 public:
  Terminal(const TempDir& scratch, const std::filesystem::path& dir)
      : sock_("varnatek-exchange-" + std::to_string(::getpid())), conf_(scratch / "tmux.conf") {
    testing::WriteText(conf_,
                       "set -g status off\nset -g remain-on-exit on\n"
                       "set -g default-terminal tmux-256color\n");
    const std::string program = Quoted(VARNATEK_BINARY) + "; echo \"[exit $?]\"; exec sleep 3600";
    Tmux("new-session -d -s " + sock_ + " -x 80 -y 50 -c " + Quoted(dir.string()) + " " + Quoted(program));
  }
  ~Terminal() { Tmux("kill-server"); }

  std::string Tmux(const std::string& args) const {
    return Output("tmux -L " + sock_ + " -f " + Quoted(conf_.string()) + " " + args + " 2>/dev/null");
  }
  std::string Pane() const { return Tmux("capture-pane -p -t " + sock_ + ":0.0"); }
  void Send(const std::string& keys) const { Tmux("send-keys -t " + sock_ + ":0.0 " + keys); }

  // Polls for up to 5 s.
  bool WaitFor(const std::function<bool()>& done) const {
    for (int i = 0; i < 100; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool WaitForText(const std::string& text) const {
    return WaitFor([&] { return Pane().find(text) != std::string::npos; });
  }

 private:
  std::string sock_;
  std::filesystem::path conf_;
};

TEST(ExchangeInTheTerminal, ImportSaveAndExportInTheSampleGame) {
  ASSERT_FALSE(Output("command -v tmux").empty()) << "tmux is required for this test";
  TempDir scratch;
  std::filesystem::copy(kGameDir, scratch / "game", std::filesystem::copy_options::recursive);
  const std::filesystem::path book = scratch / "game" / "book";
  Terminal terminal(scratch, book);

  // Before the import the columns show rows 11 to 13 as the sample book has them.
  ASSERT_TRUE(terminal.WaitForText("Eero")) << terminal.Pane();
  ASSERT_TRUE(terminal.Pane().find("Borek") == std::string::npos) << terminal.Pane();
  terminal.Send("i");
  ASSERT_TRUE(terminal.WaitForText("Borek")) << terminal.Pane();
  const std::string pane = terminal.Pane();
  const auto ayla = pane.find("Ayla"), borek = pane.find("Borek"), cosmin = pane.find("Cosmin");
  EXPECT_TRUE(ayla < borek && borek < cosmin && pane.find("Eero") == std::string::npos) << pane;

  // S saves the cursor player (the first column, Ayla) under the typed base name.
  terminal.Send("s");
  ASSERT_TRUE(terminal.WaitForText("Filename")) << terminal.Pane();
  terminal.Send("-l ayla");
  terminal.Send("Enter");
  ASSERT_TRUE(terminal.WaitFor([&] { return std::filesystem::exists(book / "save" / "ayla.tim"); }));
  EXPECT_EQ(std::filesystem::file_size(book / "save" / "ayla.tim"), 384u);
  EXPECT_EQ(ReadText(book / "save" / "ayla.tim").substr(0, 5), std::string("Ayla\0", 5));

  // X in the player view: the pel file of the third column's player.
  terminal.Send("x");
  ASSERT_TRUE(terminal.WaitFor([&] { return std::filesystem::exists(book / "save" / "Cosmin.pel"); }));
  const std::string pel = ReadText(book / "save" / "Cosmin.pel");
  EXPECT_EQ(std::count(pel.begin(), pel.end(), '\n'), 54);
  EXPECT_EQ(pel.find(" 599999"), std::string::npos);  // Cosmin has every internal time

  // X in the multiplayer view: the level list of level 1, the fastest first.
  terminal.Send("m");
  terminal.Send("x");
  ASSERT_TRUE(terminal.WaitFor([&] { return std::filesystem::exists(book / " 0lvl.txt"); }));
  const std::string list = ReadText(book / " 0lvl.txt");
  EXPECT_EQ(list.substr(0, 32), "Level 0\r\n\r\n            Ayla     ") << list;

  terminal.Send("Escape");
  ASSERT_TRUE(terminal.WaitForText("[exit 0]")) << terminal.Pane();
  const Book saved = ReadStoreFile(book);
  EXPECT_EQ(NameText(saved.PlayerNames[10]), "Ayla");
  EXPECT_EQ(NameText(saved.PlayerNames[14]), "Eero");
  EXPECT_NE(saved.TimeTable[11][0], 0u);
}

}  // namespace
}  // namespace varnatek
