// The one reader of a host command's named arguments: the JSON object the channel hands over,
// read through typed accessors that yield each argument or the error text to answer with, as a
// value. What is wrong with an argument is found the same way for every command; the words for
// it belong to each command's contract (ArgumentWording), as its callers know them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/outcome.h"

namespace glyphery {

// How a command words a bad argument.
enum class ArgumentWording {
  // "missing_<name>" when absent or null, "invalid_<name>" when of another kind, out of range
  // or refused, "invalid_args" when the arguments are not an object: the store's operations.
  short_codes,
  // "invalid args `<name>` for command `<command>`: " and then "command <command> missing
  // required key <name>" or "invalid type: <found>, expected <expected>" (null counts as a
  // type): the shell's decoding message, which the host commands answer with.
  decoding_message,
  // "<name>_must_be_<expected>", whatever is wrong ("text_must_be_a_string"): the clipboard.
  must_be,
};

// One argument as read: its value, or the error text the command answers with.
template <typename T>
class Argument {
 public:
  static Argument of(T value) {
    Argument argument;
    argument.value_ = std::move(value);
    return argument;
  }
  static Argument failed(const std::string& error) {
    Argument argument;
    argument.error_ = error;
    return argument;
  }

  explicit operator bool() const { return value_.has_value(); }
  const T& operator*() const { return *value_; }
  T& operator*() { return *value_; }
  const T* operator->() const { return &*value_; }
  // The failure to answer with, when there is no value.
  Outcome failure() const { return Outcome::failure(error_); }

 private:
  std::optional<T> value_;
  std::string error_;
};

class CommandArgs {
 public:
  CommandArgs(std::string command, Json args, ArgumentWording wording);

  // A JSON string.
  Argument<std::string> string(std::string_view name) const;
  // A whole number from 0 to `max`.
  Argument<std::uint64_t> whole_number(std::string_view name, std::uint64_t max) const;
  // Any JSON value, null included: only an absent one is missing.
  Argument<Json> value(std::string_view name) const;
  // The error text for an argument that was read but is not acceptable: "invalid_<name>", or
  // "invalid value" after the decoding message's prefix.
  std::string refused(std::string_view name) const;

 private:
  enum class Fault { not_an_object, missing, null, wrong_type, out_of_range, refused };
  struct Found {
    const Json* value = nullptr;   // set when the member is there, null or not
    Fault fault = Fault::missing;  // why not, otherwise
  };
  Found find(std::string_view name) const;
  // A value other than null, or why not.
  Found find_present(std::string_view name) const;
  std::string describe(Fault fault, std::string_view name, std::string_view expected,
                       const Json* found = nullptr) const;

  std::string command_;
  Json args_;
  ArgumentWording wording_;
};

}  // namespace glyphery
