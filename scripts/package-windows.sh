#!/usr/bin/env bash
# Packs the Windows build (build/windows-cross, made by scripts/build-windows.sh) for users:
#   build/windows-cross/glyphery-<version>-win64.zip   the program in a folder, for running as is
#   build/windows-cross/glyphery-<version>-setup.exe   the NSIS installer (host/platform/win32/package)
# The version is project(VERSION) of CMakeLists.txt. Both carry the build's third-party notice
# (cmake/Notices.cmake: <build>/notices/THIRD-PARTY-NOTICES.txt; GLYPHERY_THIRD_PARTY_NOTICES names
# another file). GLYPHERY_PACKAGE_VERSION overrides the version (the upgrade test builds an older
# one), GLYPHERY_PACKAGE_OUT the folder the packages go to.
# The zip is reproducible: every member's time is SOURCE_DATE_EPOCH, by default the time of the
# commit checked out, members go in sorted order with fixed modes and without extra attributes or
# directory entries, so packing the same build again, elsewhere or later, gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=$(realpath -m "${BUILD:-build/windows-cross}")
PACKAGE_SOURCES=host/platform/win32/package
VERSION=${GLYPHERY_PACKAGE_VERSION:-$(sed -nE 's/^project\(glyphery VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)}
NOTICES=$(realpath -m "${GLYPHERY_THIRD_PARTY_NOTICES:-$BUILD/notices/THIRD-PARTY-NOTICES.txt}")
SDK=$(scripts/fetch-webview2-sdk.sh)
OUT=$(realpath -m "${GLYPHERY_PACKAGE_OUT:-$BUILD}")

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) \
    || { echo "package-windows: not a git checkout; set SOURCE_DATE_EPOCH" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH

[[ -n $VERSION ]] || { echo "package-windows: no project(VERSION) in CMakeLists.txt" >&2; exit 1; }
[[ -f $BUILD/glyphery.exe && -f $BUILD/WebView2Loader.dll ]] || {
  echo "package-windows: no $BUILD/glyphery.exe (scripts/build-windows.sh builds it)" >&2
  exit 1
}
# The build always makes the notice: without it the build is broken, and nothing ships.
[[ -f $NOTICES ]] || { echo "package-windows: no third-party notice $NOTICES (the build makes it)" >&2; exit 1; }

# The files both packages hold, in a folder named as the zip's.
name=glyphery-$VERSION-win64
stage=$BUILD/package/$name
rm -rf "$stage" && mkdir -p "$stage"
cp "$BUILD/glyphery.exe" "$BUILD/WebView2Loader.dll" "$stage/"
sed "s/@VERSION@/$VERSION/" "$PACKAGE_SOURCES/README.txt" | sed 's/$/\r/' > "$stage/README.txt"
cp "$SDK/LICENSE.txt" "$stage/WebView2-LICENSE.txt"
cp "$SDK/NOTICE.txt" "$stage/WebView2-NOTICE.txt"
cp "$NOTICES" "$stage/THIRD-PARTY-NOTICES.txt"
# What the zip records of each file: a fixed mode (not this shell's umask) and the one time stamp,
# in UTC (zip stores local time).
chmod 0644 "$stage"/*
chmod 0755 "$stage"/*.exe "$stage"/*.dll
find "$stage" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$OUT"
zip_file=$OUT/$name.zip
rm -f "$zip_file"
# -X: no uid/gid or extra time fields, -D: no directory entries; the list sorted bytewise.
(cd "$BUILD/package" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D -@ "$zip_file")

# The installer's own icon is the program's.
makensis -V2 -WX -DVERSION="$VERSION" -DPROGRAM_DIR="$stage" -DICON_FILE="$BUILD/generated/glyphery.ico" \
  -DOUTPUT="$OUT/glyphery-$VERSION-setup.exe" "$PACKAGE_SOURCES/glyphery.nsi"
echo "packed $OUT/$name.zip and $OUT/glyphery-$VERSION-setup.exe"
