/*
 * Turns the GL renderer's name into a drawing policy, then into classes for the page's root
 * element and the script that adds them. A missing, blank or software renderer means drawing on
 * the CPU, which also adds no-backdrop-blur.
 */
#include "core/shell/rendering_policy.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <nlohmann/json.hpp>

namespace glyphery {

namespace {

std::string lower_ascii(std::string_view text) {
  std::string lowered(text);
  // std::tolower needs a value in the unsigned char range; a negative char would be undefined
  // behaviour.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

}  // namespace

AccelerationPolicy acceleration_policy_for(std::optional<std::string_view> gl_renderer) {
  if (!gl_renderer) return AccelerationPolicy::never;
  const std::string renderer = lower_ascii(*gl_renderer);
  if (renderer.find_first_not_of(" \t") == std::string::npos) return AccelerationPolicy::never;
  // Mesa's CPU drivers and the generic names other stacks give a CPU rasterizer.
  constexpr std::array kSoftware{"llvmpipe", "softpipe", "software", "swiftshader", "swrast"};
  // A substring match: "Software Rasterizer" was lowered to "software rasterizer", which contains
  // "software".
  for (const char* marker : kSoftware) {
    if (renderer.find(marker) != std::string::npos) return AccelerationPolicy::never;
  }
  return AccelerationPolicy::platform_default;
}

std::vector<std::string> document_classes(std::string_view platform_class, AccelerationPolicy policy) {
  std::vector<std::string> classes;
  if (!platform_class.empty()) classes.emplace_back(platform_class);
  if (!draws_backdrop_blur(policy)) classes.emplace_back("no-backdrop-blur");
  return classes;
}

// JSON quoting keeps each name a valid string literal, and the spread makes an empty list add
// nothing.
std::string document_classes_script(const std::vector<std::string>& classes) {
  return "document.documentElement.classList.add(..." + nlohmann::json(classes).dump() + ");";
}

}  // namespace glyphery
