// Reading one keystroke into LastKey and LastKeyExtended, as the command loop,
// the help screen and the preset editor all read them.
#pragma once

#include "book/book.h"
#include "terminal/console.h"

namespace varnatek {

// A plain key leaves its code and LastKeyExtended 0; an extended key (0, then
// the scan code) leaves the scan code and LastKeyExtended 1.
inline void ReadCommandKey(Console& console, Session& session) {
  session.LastKeyExtended = 0;
  session.LastKey = console.ReadKey();
  if (session.LastKey == kExtended) {
    session.LastKey = console.ReadKey();
    session.LastKeyExtended = 1;
  }
}

}  // namespace varnatek
