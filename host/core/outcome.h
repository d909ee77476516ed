// The value every host service and command settles with: a JSON result or one error value.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace glyphery {

using Json = nlohmann::json;

struct Outcome {
  bool ok = true;
  Json value;  // the result when ok, else the error value (a string for host commands)

  static Outcome success(Json result = nullptr) { return {true, std::move(result)}; }
  static Outcome failure(std::string error) { return {false, Json(std::move(error))}; }
};

// Settles one call; may be called from any thread that the caller documents.
using Reply = std::function<void(Outcome)>;

}  // namespace glyphery
