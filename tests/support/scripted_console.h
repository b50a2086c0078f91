// A console for tests: the same Screen, keys from a list, and a throw when the
// list runs out, so that no test can wait for a key forever.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "terminal/console.h"

namespace varnatek::testing {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out") {}
};

class ScriptedConsole : public Console {
 public:
  ScriptedConsole() = default;
  ScriptedConsole(std::initializer_list<std::uint8_t> keys) : keys_(keys) {}

  Screen& screen() override { return screen_; }
  void Present() override { ++presented_; }
  Key ReadKey() override;
  void Bell() override { ++bells_; }
  bool ScrollWindow(WindowMove move) override;

  // Appends keys: plain bytes, typed text, or an extended key (0, scan code),
  // as the DOS keyboard gives them: the 0 and the scan code are one key.
  ScriptedConsole& Keys(std::initializer_list<std::uint8_t> keys);
  ScriptedConsole& Type(std::string_view text);
  ScriptedConsole& Extended(std::uint8_t scan_code);

  std::size_t keys_left() const { return keys_.size(); }
  // The screen as it stood at each key wait, oldest first.
  const std::vector<Screen>& shown() const { return shown_; }
  void RecordScreens(bool on) { record_ = on; }
  // How many times the bell rang.
  int bells() const { return bells_; }
  // How many frames were presented.
  int presented() const { return presented_; }
  // With a window on, the console stands for a terminal of fewer rows: the
  // scroll keys the screen leaves free move the window, and are kept here.
  void ShowWindow(bool on) { window_ = on; }
  const std::vector<WindowMove>& window_moves() const { return window_moves_; }
  // Called at each key wait before the key is handed out, so that a test can
  // look at what the program keeps there.
  void AtEachKeyWait(std::function<void()> look) { at_key_wait_ = std::move(look); }

 private:
  Screen screen_;
  std::deque<std::uint8_t> keys_;
  std::vector<Screen> shown_;
  bool record_ = false;
  int bells_ = 0;
  int presented_ = 0;
  bool window_ = false;
  std::vector<WindowMove> window_moves_;
  std::function<void()> at_key_wait_;
};

}  // namespace varnatek::testing
