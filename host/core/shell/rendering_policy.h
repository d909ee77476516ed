// How the web view should draw, chosen from the GL the window actually has.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glyphery {

enum class AccelerationPolicy {
  platform_default,  // the web engine's own choice: GPU compositing where it can
  never,             // no GL at all: drawn and composited on the CPU
};

// Software GL (llvmpipe, softpipe, any "Software" rasterizer) compiles a shader on the CPU for
// every kind of drawing the page uses, which costs seconds at start; with no GL renderer at all
// there is nothing to accelerate. Both draw faster on the CPU. `gl_renderer` is
// glGetString(GL_RENDERER), or nothing when no GL context could be made.
AccelerationPolicy acceleration_policy_for(std::optional<std::string_view> gl_renderer);

// WebKit leaves backdrop-filter undrawn when it composites on the CPU.
inline bool draws_backdrop_blur(AccelerationPolicy policy) { return policy != AccelerationPolicy::never; }

// Classes the host sets on the interface document's root element before any style applies:
// the platform (for its installed font stack) and what the renderer cannot draw.
std::vector<std::string> document_classes(std::string_view platform_class, AccelerationPolicy policy);

// A user script that adds `classes` to the root element; run at document start.
std::string document_classes_script(const std::vector<std::string>& classes);

}  // namespace glyphery
