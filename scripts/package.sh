#!/usr/bin/env bash
# Packs the built program (BUILD_DIR, default build/release) into one Debian package and leaves
# it as build/glyphery_<version>_<arch>.deb, replacing any earlier one. Run `make build` first.
# The package is reproducible: every time stamp in it is SOURCE_DATE_EPOCH, by default the time
# of the commit checked out (scripts/test-reproducible.sh builds it twice and compares).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build/release}
if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) \
    || { echo "package: not a git checkout; set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH
staging=build/cpack

[[ -f "$build_dir/CPackConfig.cmake" ]] || { echo "package: $build_dir is not configured; run make build" >&2; exit 1; }
rm -rf "$staging"
rm -f build/glyphery_*.deb
mkdir -p "$staging"
cpack --config "$build_dir/CPackConfig.cmake" -G DEB -B "$staging" >"$staging/cpack.log" 2>&1 \
  || { cat "$staging/cpack.log" >&2; exit 1; }
debs=("$staging"/glyphery_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || { echo "package: expected one .deb in $staging" >&2; exit 1; }
mv "${debs[0]}" build/
rm -rf "$staging"
echo "built build/$(basename "${debs[0]}")"
