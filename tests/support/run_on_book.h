// A read-only subcommand's runner on its book opened as the dispatch opens
// it for reading, a refusal told on the error stream: for the tests and the
// benchmarks, which call the runners without the program's dispatch; rest
// goes to the runner after the streams (publish's hooks).
#pragma once

#include "app/book_opener.h"
#include "app/messages.h"

namespace varnatek::testing {

template <typename Command, typename Run, typename... Rest>
int RunOnBook(const Command& command, const Streams& streams, Run run, const Rest&... rest) {
  return BookOpener({.book_dir = command.book_dir, .use = BookUse::kRead}, streams.err)
      .WithBook([&](OpenedBook& opened) { return run(command, opened, streams, rest...); });
}

}  // namespace varnatek::testing
