#!/usr/bin/env bash
# Packs the Windows build (build/windows-cross, made by scripts/build-windows.sh) for users:
#   build/windows-cross/glyphery-<version>-win64.zip   the program in a folder, for running as is
#   build/windows-cross/glyphery-<version>-setup.exe   the NSIS installer (host/platform/win32/package)
# The version is project(VERSION) of CMakeLists.txt. GLYPHERY_THIRD_PARTY_NOTICES names the
# third-party notice file both carry (default THIRD-PARTY-NOTICES.txt at the top of the tree, when
# it exists). GLYPHERY_PACKAGE_VERSION overrides the version (the upgrade test builds an older one).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath -m "${BUILD:-build/windows-cross}")
PACKAGE_SOURCES=host/platform/win32/package
VERSION=${GLYPHERY_PACKAGE_VERSION:-$(sed -nE 's/^project\(glyphery VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)}
NOTICES=$(realpath -m "${GLYPHERY_THIRD_PARTY_NOTICES:-THIRD-PARTY-NOTICES.txt}")
SDK=$(scripts/fetch-webview2-sdk.sh)
OUT=$(realpath -m "${GLYPHERY_PACKAGE_OUT:-$BUILD}")

[[ -n $VERSION ]] || { echo "package-windows: no project(VERSION) in CMakeLists.txt" >&2; exit 1; }
[[ -f $BUILD/glyphery.exe && -f $BUILD/WebView2Loader.dll ]] || {
  echo "package-windows: no $BUILD/glyphery.exe (scripts/build-windows.sh builds it)" >&2
  exit 1
}

# The files both packages hold, in a folder named as the zip's.
name=glyphery-$VERSION-win64
stage=$BUILD/package/$name
rm -rf "$stage" && mkdir -p "$stage"
cp "$BUILD/glyphery.exe" "$BUILD/WebView2Loader.dll" "$stage/"
sed "s/@VERSION@/$VERSION/" "$PACKAGE_SOURCES/README.txt" | sed 's/$/\r/' > "$stage/README.txt"
cp "$SDK/LICENSE.txt" "$stage/WebView2-LICENSE.txt"
cp "$SDK/NOTICE.txt" "$stage/WebView2-NOTICE.txt"
notice_define=()
if [[ -f $NOTICES ]]; then
  cp "$NOTICES" "$stage/THIRD-PARTY-NOTICES.txt"
  notice_define=("-DNOTICE_FILE=$stage/THIRD-PARTY-NOTICES.txt")
else
  echo "package-windows: no third-party notice file ($NOTICES): the packages go without one"
fi

mkdir -p "$OUT"
zip_file=$OUT/$name.zip
rm -f "$zip_file"
(cd "$BUILD/package" && zip -q -X -r "$zip_file" "$name")

# The installer's own icon is the program's.
makensis -V2 -WX -DVERSION="$VERSION" -DPROGRAM_DIR="$stage" -DICON_FILE="$BUILD/generated/glyphery.ico" \
  -DOUTPUT="$OUT/glyphery-$VERSION-setup.exe" "${notice_define[@]}" "$PACKAGE_SOURCES/glyphery.nsi"
echo "packed $OUT/$name.zip and $OUT/glyphery-$VERSION-setup.exe"
