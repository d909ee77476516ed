// A cheap look at how deeply a JSON text nests, before anything is built from it. Deep values
// cost stack in every recursive step (copy, comparison, writing) and make the pretty-printed
// store file grow with the square of the depth; what the interface stores is a few levels deep.
#pragma once

#include <string_view>

namespace glyphery {

// Deepest nesting accepted from a channel message or a store file (the outermost object counts).
inline constexpr int kMaxJsonNesting = 128;

// Whether arrays and objects in `text` nest deeper than `limit`; brackets inside strings do not
// count. Needs no valid JSON: a broken text is the parser's to refuse.
bool json_nesting_exceeds(std::string_view text, int limit = kMaxJsonNesting);

}  // namespace glyphery
