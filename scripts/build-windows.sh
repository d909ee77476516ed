#!/usr/bin/env bash
# Cross-builds build/windows-cross/glyphery.exe (with WebView2Loader.dll beside it), its zip and
# installer (scripts/package-windows.sh) and the core's tests for Windows with MinGW-w64. Needs
# ui/dist (built here when missing), the asset packer of the build for this machine and the
# WebView2 SDK (scripts/fetch-webview2-sdk.sh, with the dotnet CLI); without dotnet everything but
# the WebView2 backend, and so glyphery.exe and its packages, is built.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-2}
# The interface and its list of bundled packages (for the licence notice) come from one build.
[[ -f ui/dist/index.html && -f ui/dist-licences/bundled-packages.json ]] || (cd ui && npm run build)
cmake --preset release >/dev/null
cmake --build build/release --target asset_packer -j"$JOBS"
JOBS=$JOBS scripts/build-windows-deps.sh
sdk_status=0
sdk=$(scripts/fetch-webview2-sdk.sh) || sdk_status=$?
if [[ $sdk_status == 2 ]]; then
  echo "build-windows: no dotnet CLI, so no WebView2 SDK: building everything but the WebView2 backend (no glyphery.exe)"
  sdk=""
  rm -f build/windows-cross/glyphery.exe build/windows-cross/WebView2Loader.dll  # none from an earlier build
elif [[ $sdk_status != 0 ]]; then
  echo "build-windows: fetching the WebView2 SDK failed" >&2
  exit 1
fi
cmake --preset windows-cross -DGLYPHERY_ASSET_PACKER="$PWD/build/release/host/asset_packer" \
  -DGLYPHERY_WEBVIEW2_SDK="$sdk" >/dev/null
nice -n 5 cmake --build build/windows-cross -j"$JOBS"
if [[ -n $sdk ]]; then
  echo "built build/windows-cross/glyphery.exe"
  scripts/package-windows.sh
else
  echo "built the Windows tests; glyphery.exe needs the WebView2 SDK (install the dotnet CLI)"
fi
