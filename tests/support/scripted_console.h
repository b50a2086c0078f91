// A console for tests: the same Screen, keys from a list, and a throw when the
// list runs out, so that no test can wait for a key forever.
#pragma once

#include <cstdint>
#include <deque>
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

 private:
  Screen screen_;
  std::deque<std::uint8_t> keys_;
  std::vector<Screen> shown_;
  bool record_ = false;
  int bells_ = 0;
  int presented_ = 0;
};

}  // namespace varnatek::testing
