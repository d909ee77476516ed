#!/bin/sh
# make bench: builds the benchmark-only programs beside the release build, then measures.
set -e
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build/release}
cmake --build "$BUILD_DIR" -j"${JOBS:-2}" --target glyphery-blank glyphery-peer glyphery-floor glyphery-summon-reference store_bench \
  asset_packer >/dev/null
BUILD_DIR="$BUILD_DIR" exec node bench/run.mjs "$@"
