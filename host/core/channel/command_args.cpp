/*
 * Reads named arguments in two steps: the lookups and type checks settle on a Fault, and describe
 * alone turns that fault into text in the command's wording. The accessors therefore contain no
 * wording of their own, and a new kind of fault has to be handled in describe for each wording.
 * The arguments are held by value, so the pointers passed around inside stay valid during a read.
 */
#include "core/channel/command_args.h"

namespace glyphery {

CommandArgs::CommandArgs(std::string command, Json args, ArgumentWording wording)
    : command_(std::move(command)), args_(std::move(args)), wording_(wording) {}

CommandArgs::Found CommandArgs::find(std::string_view name) const {
  if (!args_.is_object()) return {nullptr, Fault::not_an_object};
  auto it = args_.find(name);
  if (it == args_.end()) return {nullptr, Fault::missing};
  // The fault means nothing once value is set; callers test the pointer first.
  return {&*it, Fault::missing};
}

CommandArgs::Found CommandArgs::find_present(std::string_view name) const {
  Found found = find(name);
  // Drops the pointer to a null, so callers see no value but can still tell null from absent.
  if (found.value && found.value->is_null()) return {nullptr, Fault::null};
  return found;
}

Argument<std::string> CommandArgs::string(std::string_view name) const {
  static constexpr std::string_view kExpected = "a string";
  const Found found = find_present(name);
  if (!found.value) return Argument<std::string>::failed(describe(found.fault, name, kExpected));
  if (!found.value->is_string()) {
    return Argument<std::string>::failed(describe(Fault::wrong_type, name, kExpected, found.value));
  }
  return Argument<std::string>::of(found.value->get<std::string>());
}

Argument<std::uint64_t> CommandArgs::whole_number(std::string_view name, std::uint64_t max) const {
  static constexpr std::string_view kExpected = "a whole number";
  const Found found = find_present(name);
  if (!found.value) return Argument<std::uint64_t>::failed(describe(found.fault, name, kExpected));
  const Json& value = *found.value;
  // True for signed and unsigned integers alike, but not for a number written as 3.0, which is
  // refused as the wrong type.
  if (!value.is_number_integer()) {
    return Argument<std::uint64_t>::failed(describe(Fault::wrong_type, name, kExpected, &value));
  }
  // A parsed message gives unsigned whole numbers, a built one may give signed ones.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= max) {
    return Argument<std::uint64_t>::of(value.get<std::uint64_t>());
  }
  // The sign is tested before the cast, since -1 would turn into 18446744073709551615 and could
  // pass a large max.
  if (!value.is_number_unsigned() && value.get<std::int64_t>() >= 0 &&
      static_cast<std::uint64_t>(value.get<std::int64_t>()) <= max) {
    return Argument<std::uint64_t>::of(static_cast<std::uint64_t>(value.get<std::int64_t>()));
  }
  // Reached by whole numbers outside the range: with a max of 10, both 11 and -1 end here.
  return Argument<std::uint64_t>::failed(describe(Fault::out_of_range, name, kExpected, &value));
}

// Uses find rather than find_present, so a null is returned as a value like the others.
Argument<Json> CommandArgs::value(std::string_view name) const {
  const Found found = find(name);
  if (!found.value) return Argument<Json>::failed(describe(found.fault, name, "a value"));
  return Argument<Json>::of(*found.value);
}

// The expected words can be empty because no wording uses them for a refused argument.
std::string CommandArgs::refused(std::string_view name) const { return describe(Fault::refused, name, {}); }

std::string CommandArgs::describe(Fault fault, std::string_view name, std::string_view expected,
                                  const Json* found) const {
  const std::string argument(name);
  switch (wording_) {
    case ArgumentWording::short_codes:
      if (fault == Fault::not_an_object) return "invalid_args";
      if (fault == Fault::missing || fault == Fault::null) return "missing_" + argument;
      return "invalid_" + argument;
    case ArgumentWording::decoding_message: {
      const std::string prefix = "invalid args `" + argument + "` for command `" + command_ + "`: ";
      if (fault == Fault::not_an_object || fault == Fault::missing) {
        return prefix + "command " + command_ + " missing required key " + argument;
      }
      if (fault == Fault::refused) return prefix + "invalid value";
      // A null is named from the fault, because find_present has already dropped the pointer that
      // could tell its type.
      const std::string type = fault == Fault::null ? "null" : found ? found->type_name() : "value";
      return prefix + "invalid type: " + type + ", expected " + std::string(expected);
    }
    case ArgumentWording::must_be: {
      if (fault == Fault::refused) return "invalid_" + argument;
      // Spaces become underscores, so "a whole number" for an argument named count gives
      // "count_must_be_a_whole_number".
      std::string words(expected);
      for (char& c : words) c = c == ' ' ? '_' : c;
      return argument + "_must_be_" + words;
    }
  }
  // Every listed wording returns above; this answers only for a value outside the enumeration.
  return "invalid_" + argument;
}

}  // namespace glyphery
