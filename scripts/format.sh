#!/usr/bin/env bash
# Formats the C++ (clang-format) and the TypeScript and JavaScript (Prettier) in place: the same
# files scripts/lint.sh checks.
set -euo pipefail
source "$(dirname "$0")/lint.sh"

cpp_sources | xargs -r -d '\n' clang-format -i
prettier_sources | xargs -r -d '\n' "$BIN/prettier" --config ui/.prettierrc.json --ignore-path ui/.prettierignore \
  --write --log-level warn
