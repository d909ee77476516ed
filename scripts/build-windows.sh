#!/usr/bin/env bash
# Cross-builds build/windows-cross/glyphery.exe and the core's tests for Windows with MinGW-w64.
# Needs ui/dist (built here when missing) and the asset packer of the build for this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-2}
[[ -f ui/dist/index.html ]] || (cd ui && npm run build)
cmake --preset release >/dev/null
cmake --build build/release --target asset_packer -j"$JOBS"
JOBS=$JOBS scripts/build-windows-deps.sh
cmake --preset windows-cross -DGLYPHERY_ASSET_PACKER="$PWD/build/release/host/asset_packer" >/dev/null
nice -n 5 cmake --build build/windows-cross -j"$JOBS"
echo "built build/windows-cross/glyphery.exe"
