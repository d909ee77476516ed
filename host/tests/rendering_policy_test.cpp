/*
 * Pins how the name of the GL renderer selects an acceleration policy, and how that policy
 * together with a platform name becomes a list of classes and then a script that adds them to the
 * page's root element.
 */
#include "core/shell/rendering_policy.h"

#include <gtest/gtest.h>

namespace glyphery {
namespace {

// The software names match in either case, as "Software" and "SOFTWARE" show, and an empty, blank
// or absent name counts as software too. The AMD row contains "LLVM" but must keep the default, so
// a match on "LLVM" instead of "llvmpipe" would fail here.
TEST(AccelerationPolicy, SoftwareOrMissingGlDrawsOnTheCpu) {
  struct Case {
    std::optional<std::string_view> renderer;
    AccelerationPolicy expected;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", AccelerationPolicy::never},
      {"softpipe", AccelerationPolicy::never},
      {"Software Rasterizer", AccelerationPolicy::never},
      {"Mesa X11 SOFTWARE renderer", AccelerationPolicy::never},
      {"Google SwiftShader", AccelerationPolicy::never},
      {"", AccelerationPolicy::never},
      {"  ", AccelerationPolicy::never},
      {std::nullopt, AccelerationPolicy::never},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", AccelerationPolicy::platform_default},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", AccelerationPolicy::platform_default},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", AccelerationPolicy::platform_default},
      {"Apple M1", AccelerationPolicy::platform_default},
      {"virgl (Intel(R) UHD Graphics)", AccelerationPolicy::platform_default},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(acceleration_policy_for(c.renderer), c.expected) << (c.renderer ? *c.renderer : "(no GL)");
  }
}

// An empty platform name must yield no class at all, since classList.add throws on an empty
// string.
TEST(DocumentClasses, NameThePlatformAndAMissingBlur) {
  EXPECT_EQ(document_classes("platform-linux", AccelerationPolicy::never),
            (std::vector<std::string>{"platform-linux", "no-backdrop-blur"}));
  EXPECT_EQ(document_classes("platform-linux", AccelerationPolicy::platform_default),
            (std::vector<std::string>{"platform-linux"}));
  EXPECT_EQ(document_classes("", AccelerationPolicy::platform_default), std::vector<std::string>{});
}

TEST(DocumentClasses, ScriptAddsEachClassAsAString) {
  EXPECT_EQ(document_classes_script({"platform-linux", "no-backdrop-blur"}),
            R"(document.documentElement.classList.add(...["platform-linux","no-backdrop-blur"]);)");
  // Spreading an empty array calls add() without arguments, which does nothing, so the script
  // stays valid with no classes.
  EXPECT_EQ(document_classes_script({}), "document.documentElement.classList.add(...[]);");
}

}  // namespace
}  // namespace glyphery
