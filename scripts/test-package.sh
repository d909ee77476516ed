#!/usr/bin/env bash
# The Debian package end to end: builds it, runs lintian on it (any error or warning fails),
# checks its metadata and its file list, its copyright file, changelog and manual page, validates
# the AppStream metainfo and the desktop entry it ships, and builds it a second time from a clone
# to compare the bytes (scripts/test-reproducible.sh); then, as root, installs it with apt-get, runs
# the installed /usr/bin/glyphery under Xvfb until the first emoji grid paints, removes it again
# and checks that nothing of it is left in /usr. Expects `make build` to have run.
# GLYPHERY_PACKAGE_TEST_NO_INSTALL=1 leaves out the install, run and remove as root (for a machine
# where another run installs the same package); CI never may.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build_dir=${BUILD_DIR:-build/release}

fail() { echo "test-package: FAIL: $*" >&2; exit 1; }
ok() { echo "test-package: ok: $*"; }
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }

work=$(mktemp -d)
installed=0
cleanup() {
  if ((installed)); then
    echo "test-package: removing the package again"
    DEBIAN_FRONTEND=noninteractive timeout 600 apt-get purge -y -q -o DPkg::Lock::Timeout=300 glyphery >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM  # so an interrupted run still removes the package

# --- Build: one package in build/.
BUILD_DIR=$build_dir scripts/package.sh
debs=(build/glyphery_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected exactly one build/glyphery_*.deb"
deb=${debs[0]}

# --- lintian: no error and no warning (overrides, each with its reason, in the package itself).
lintian_status=0
lintian --fail-on error,warning "$deb" >"$work/lintian" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$work/lintian" || true
((lintian_status == 0)) || fail "lintian reports errors or warnings (above)"
ok "lintian: no errors or warnings"

# --- Metadata: name, the project's version, the build's architecture, settings and dependencies.
dpkg-deb -I "$deb" >"$work/info" || fail "dpkg-deb -I cannot read $deb"
cat "$work/info"
field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -nE 's/^[[:space:]]*project[[:space:]]*\([^)]*VERSION[[:space:]]+([0-9]+\.[0-9]+\.[0-9]+).*/\1/Ip' CMakeLists.txt)
[[ -n "$version" ]] || fail "no project version in CMakeLists.txt"
[[ "$(field Package)" == glyphery ]] || fail "Package is '$(field Package)', not glyphery"
[[ "$(field Version)" == "$version" ]] || fail "Version is '$(field Version)', the project's is $version"
[[ "$deb" == "build/glyphery_${version}_$(dpkg --print-architecture).deb" ]] || fail "unexpected file name $deb"
[[ "$(field Architecture)" == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
[[ "$(field Maintainer)" == "$(cache_value GLYPHERY_PACKAGE_MAINTAINER)" ]] || fail "Maintainer is not the maintainer setting"
[[ "$(field Homepage)" == "$(cache_value GLYPHERY_PACKAGE_HOMEPAGE)" ]] || fail "Homepage is not the homepage setting"
description=$(field Description)
[[ $(wc -l <<<"$description") -ge 3 && -n "$(head -n1 <<<"$description")" ]] \
  || fail "Description needs a summary line and a long description"
depends=$(field Depends)
# Package names of the Depends field, one a line, without versions or alternatives.
tr ',|' '\n\n' <<<"$depends" | sed -E 's/\(.*\)//; s/^[[:space:]]+//; s/[[:space:]]+$//' | sort -u >"$work/depends"
for needed in fonts-noto-color-emoji fonts-noto-cjk xdg-utils libgtk-4-1 libwebkitgtk-6.0-4 libc6 libcurl4 libxtst6; do
  grep -qx "$needed" "$work/depends" || fail "Depends lacks $needed: $depends"
done
ok "metadata of $deb (glyphery $version, $(wc -l <"$work/depends") dependencies)"

# --- Files: the program, its desktop entry, metainfo and icons, and nothing else
# (in particular not the reference services).
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort >"$work/files"
allowed='^\./usr/(bin/glyphery|share/applications/com\.quorvel\.glyphery\.desktop|share/metainfo/com\.quorvel\.glyphery\.metainfo\.xml|share/icons/hicolor/[0-9]+x[0-9]+/apps/com\.quorvel\.glyphery\.png|share/icons/hicolor/scalable/apps/com\.quorvel\.glyphery\.svg|share/doc/glyphery/(copyright|changelog\.gz)|share/man/man1/glyphery\.1\.gz)$'
if grep -Ev "$allowed" "$work/files"; then fail "the package holds files it should not (above)"; fi
for needed in ./usr/bin/glyphery ./usr/share/applications/com.quorvel.glyphery.desktop \
  ./usr/share/metainfo/com.quorvel.glyphery.metainfo.xml \
  ./usr/share/icons/hicolor/256x256/apps/com.quorvel.glyphery.png \
  ./usr/share/icons/hicolor/scalable/apps/com.quorvel.glyphery.svg ./usr/share/doc/glyphery/copyright \
  ./usr/share/doc/glyphery/changelog.gz ./usr/share/man/man1/glyphery.1.gz; do
  grep -qxF "$needed" "$work/files" || fail "the package lacks $needed"
done
dpkg-deb -x "$deb" "$work/root"
if grep -qaF "$repo" "$work/root/usr/bin/glyphery"; then fail "the packaged program names the build tree $repo"; fi
ok "files: $(wc -l <"$work/files") files, none outside the program's own"

# --- The packaged program answers --version and --help without a display, and its manual page
# describes every option the usage lists.
program=$work/root/usr/bin/glyphery
[[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)" == "Glyphery $version" ]] \
  || fail "the packaged program's --version does not print 'Glyphery $version'"
zcat "$work/root/usr/share/man/man1/glyphery.1.gz" >"$work/glyphery.1"
grep -q "^\.TH GLYPHERY 1 .*\"Glyphery $version\"" "$work/glyphery.1" || fail "the manual page is not of version $version"
for option in $(env -u DISPLAY "$program" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,'); do
  grep -qF -- "${option//-/\\-}" "$work/glyphery.1" || fail "the manual page does not describe $option"
done
ok "--version, --help and the manual page"

# --- The copyright file: machine-readable, the program's own licence, and every bundled npm
# package and Linux component of the third-party notice.
copyright=$work/root/usr/share/doc/glyphery/copyright
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "the copyright file is not in the machine-readable format"
grep -qx 'Files: \*' "$copyright" || fail "the copyright file has no paragraph for the program itself"
node -e '
  const fs = require("node:fs");
  const [copyright, bundled, config] = process.argv.slice(1).map((f) => fs.readFileSync(f, "utf8"));
  const names = [
    ...JSON.parse(bundled).packages.map((p) => `${p.name} ${p.version}`),
    ...JSON.parse(config).components.filter((c) => c.builds.includes("linux")).map((c) => c.name),
  ];
  const missing = names.filter((name) => !copyright.includes(`Comment: ${name}`));
  if (missing.length) { console.error(`not in the copyright file: ${missing.join(", ")}`); process.exit(1); }
  console.log(`copyright file components: ${names.join("; ")}`);
' "$copyright" ui/dist-licences/bundled-packages.json config/third-party.json || fail "the copyright file lacks components"
[[ "$(zcat "$work/root/usr/share/doc/glyphery/changelog.gz" | head -n1)" == "glyphery ($version) unstable; urgency=medium" ]] \
  || fail "changelog.gz does not begin with version $version"
ok "copyright file and changelog"

# --- The shipped metainfo and desktop entry validate.
appstreamcli validate --no-net "$work/root/usr/share/metainfo/com.quorvel.glyphery.metainfo.xml" \
  || fail "appstreamcli validate --no-net rejects the metainfo"
grep -qF "<release version=\"$version\"" "$work/root/usr/share/metainfo/com.quorvel.glyphery.metainfo.xml" \
  || fail "the metainfo does not name release $version"
desktop-file-validate "$work/root/usr/share/applications/com.quorvel.glyphery.desktop" \
  || fail "desktop-file-validate rejects the desktop entry"
ok "metainfo and desktop entry are valid"

# --- Reproducible: a second build of the same commit elsewhere gives the same bytes.
scripts/test-reproducible.sh || fail "the package is not reproducible"

# --- Install, run, remove: needs root.
if [[ ${GLYPHERY_PACKAGE_TEST_NO_INSTALL:-} == 1 ]]; then
  [[ ${CI:-} == true ]] && fail "CI must install, run and remove the package (GLYPHERY_PACKAGE_TEST_NO_INSTALL is set)"
  echo "test-package: SKIPPED installing, running and removing the package (GLYPHERY_PACKAGE_TEST_NO_INSTALL=1)"
  exit 0
fi
if [[ $(id -u) -ne 0 ]]; then
  # CI runs as root, so there a missing root is a broken set-up, never a green skip.
  [[ ${CI:-} == true ]] && fail "installing, running and removing the package needs root, and CI must run them"
  echo "test-package: SKIPPED installing, running and removing the package: needs root (run as root to include them)"
  exit 0
fi
if dpkg-query -W -f='${Status}' glyphery 2>/dev/null | grep -q ' installed$'; then
  fail "glyphery is already installed on this machine; this test installs and removes it, so remove it first (apt-get purge glyphery)"
fi

# What in /usr is named after the program before the install (other installs, say under /usr/local).
snapshot() { find /usr -xdev -iname '*glyphery*' 2>/dev/null | sort; }
snapshot >"$work/before"

installed=1
DEBIAN_FRONTEND=noninteractive timeout 900 apt-get install -y -q -o DPkg::Lock::Timeout=300 "./$deb" \
  || fail "apt-get install ./$deb failed"
dpkg-query -W -f='${Status}' glyphery | grep -q ' installed$' || fail "dpkg does not list glyphery as installed"
[[ -x /usr/bin/glyphery ]] || fail "/usr/bin/glyphery is not there after the install"
ok "installed with apt-get"

# The installed program, run from outside the source tree, paints its first grid under Xvfb.
screenshot=$repo/build/package-screenshot.png
rm -f "$screenshot"
(cd / && GLYPHERY_BINARY=/usr/bin/glyphery timeout 180 node "$repo/scripts/screenshot.mjs" "$screenshot") \
  || fail "the installed /usr/bin/glyphery did not paint its first grid under Xvfb"
[[ -s "$screenshot" ]] || fail "no screenshot of the installed program"
ok "the installed program painted its first grid (build/package-screenshot.png)"

DEBIAN_FRONTEND=noninteractive timeout 600 apt-get purge -y -q -o DPkg::Lock::Timeout=300 glyphery \
  || fail "apt-get purge glyphery failed"
installed=0
if dpkg-query -W -f='${Status}' glyphery 2>/dev/null | grep -q ' installed$'; then fail "glyphery is still installed"; fi
while read -r path; do
  [[ ! -e "${path#.}" ]] || fail "${path#.} is left after removing the package"
done <"$work/files"
snapshot >"$work/after"
diff "$work/before" "$work/after" || fail "paths named after the program are left in /usr (above)"
ok "removed: nothing of the package is left in /usr"
