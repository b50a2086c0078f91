// The scripted console: its keys handed out one at a time, the DOS form of
// an extended key put together, and the window moves it stands for.
#include "support/scripted_console.h"

namespace varnatek::testing {

Key ScriptedConsole::ReadKey() {
  if (record_) shown_.push_back(screen_);
  if (at_key_wait_) at_key_wait_();
  if (keys_.empty()) throw ScriptExhausted();
  const std::uint8_t code = keys_.front();
  keys_.pop_front();
  if (code != kExtended) return {code, false};
  if (keys_.empty()) throw ScriptExhausted();
  const std::uint8_t scan = keys_.front();
  keys_.pop_front();
  return {scan, true};
}

bool ScriptedConsole::ScrollWindow(WindowMove move) {
  if (window_) window_moves_.push_back(move);
  return window_;
}

ScriptedConsole& ScriptedConsole::Keys(std::initializer_list<std::uint8_t> keys) {
  keys_.insert(keys_.end(), keys);
  return *this;
}

ScriptedConsole& ScriptedConsole::Type(std::string_view text) {
  for (unsigned char ch : text) keys_.push_back(ch);
  return *this;
}

ScriptedConsole& ScriptedConsole::Extended(std::uint8_t scan_code) {
  keys_.push_back(0);
  keys_.push_back(scan_code);
  return *this;
}

}  // namespace varnatek::testing
