#!/usr/bin/env bash
# Format and lint checks: clang-format and clang-tidy over the C++ of host/, services/ and bench/,
# Prettier and ESLint over the TypeScript and JavaScript of ui/, bench/, scripts/ and the host's
# channel scripts. Every check runs even when an earlier one failed; any finding fails the run.
# clang-tidy reads the compile database of BUILD_DIR (configured here when it is missing or stale)
# and skips the units unchanged since they were last found clean (scripts/clang-tidy-cached.py).
# Sourced by format.sh for the file lists.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

PRESET=${PRESET:-release}
BUILD_DIR=${BUILD_DIR:-build/$PRESET}
JOBS=${JOBS:-$(nproc)}
BIN=ui/node_modules/.bin

# Tracked files plus new ones not yet added, minus those deleted in the work tree.
project_files() {
  git ls-files --cached --others --exclude-standard -- "$@" | sort -u | while IFS= read -r f; do
    [[ -f $f ]] && printf '%s\n' "$f"
  done
}

cpp_sources() { project_files host services bench | grep -E '\.(cpp|h)$'; }

script_sources() {
  project_files ui bench scripts host | grep -E '\.(ts|tsx|js|mjs)$' | grep -vE '^ui/(dist|public)/|/generated/'
}

# Prettier would end the WebView2 channel script with a semicolon, but the file is one function
# expression that its test evaluates as it stands (the host appends the call).
prettier_sources() { script_sources | grep -vxF host/platform/win32/webview2_channel.js; }

check_clang_format() {
  cpp_sources | xargs -r -d '\n' clang-format --dry-run --Werror
}

check_prettier() {
  prettier_sources | xargs -r -d '\n' "$BIN/prettier" --config ui/.prettierrc.json --ignore-path ui/.prettierignore \
    --check --log-level warn
}

check_eslint() {
  script_sources | xargs -r -d '\n' "$BIN/eslint" -c ui/eslint.config.js --no-warn-ignored --max-warnings 0
}

# Whether the compile database is out of step with the sources: a CMake file changed since it was
# written, or a source it lists was moved away.
compile_database_is_stale() {
  local database=$1 file
  while IFS= read -r file; do
    [[ $file -nt $database ]] && return 0
  done < <(git ls-files -- CMakePresets.json '*CMakeLists.txt' '*.cmake')
  python3 -c 'import json, os, sys
sys.exit(all(os.path.isfile(os.path.join(e["directory"], e["file"])) for e in json.load(open(sys.argv[1]))))' "$database"
}

refresh_compile_database() {
  local database=$BUILD_DIR/compile_commands.json
  if [[ ! -f $database ]] || compile_database_is_stale "$database"; then
    cmake --preset "$PRESET" >/dev/null
  fi
}

check_clang_tidy() {
  refresh_compile_database && python3 scripts/clang-tidy-cached.py --build-dir "$BUILD_DIR" --jobs "$JOBS"
}

main() {
  local names=() results=()
  for check in clang_format clang_tidy prettier eslint; do
    printf -- '-- %s\n' "${check/_/-}"
    if "check_$check"; then results+=(passed); else results+=(FAILED); fi
    names+=("${check/_/-}")
  done
  local failed=0
  for i in "${!names[@]}"; do
    printf '%-14s %s\n' "${names[$i]}" "${results[$i]}"
    [[ ${results[$i]} == passed ]] || failed=1
  done
  return $failed
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  main "$@"
fi
