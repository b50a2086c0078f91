// The one result of a fallible operation: the value it gives, or why not,
// as the file it could not read or write and the reason (a WriteError, which
// carries reads' failures as well as writes'). An operation that gives
// nothing but that it was done returns Result<>. A result is never dropped
// unread, and no operation throws or fills an out-parameter to say why.
#pragma once

#include <filesystem>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace varnatek {

// Why a file could not be read or written: the file as it is shown to the
// user, and the reason. A refusal that concerns no one file (a merge's
// conflict) leaves the file empty for its caller to name.
struct WriteError {
  std::filesystem::path file;
  std::string reason;
  friend bool operator==(const WriteError&, const WriteError&) = default;
};

// What an operation without a value gives when it was done.
struct Done {
  friend bool operator==(Done, Done) = default;
};

// Why not is a WriteError, unless an operation's refusal tells more than a
// file and a reason (the book lock's names the program that holds it): that
// operation names its own type as E.
template <typename T = Done, typename E = WriteError>
class [[nodiscard]] Result {
 public:
  Result()
    requires std::is_same_v<T, Done>
      : state_(Done{}) {}
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(E why_not) : state_(std::in_place_index<1>, std::move(why_not)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only where ok().
  const T& value() const& { return std::get<0>(state_); }
  T& value() & { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const T& operator*() const& { return value(); }
  T& operator*() & { return value(); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }
  T value_or(T other) const& { return ok() ? value() : std::move(other); }

  // Why not; only where !ok().
  const E& why_not() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

}  // namespace varnatek
