#!/usr/bin/env bash
# Installs everything the build, the tests and the app need on Debian 12, then the
# interface's npm packages. Idempotent: when everything is present it only checks.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake pkg-config git ca-certificates curl
  libgtk-4-dev libepoxy-dev libwebkitgtk-6.0-dev libbrotli-dev brotli nlohmann-json3-dev libcurl4-openssl-dev libssl-dev
  libgtest-dev libgmock-dev libmicrohttpd-dev libcpp-httplib-dev
  nodejs npm
  xvfb xauth x11-utils xclip xdotool openbox zenity libx11-dev libxtst-dev webkit2gtk-driver chromium dbus-daemon libglib2.0-bin at-spi2-core
  fonts-noto-color-emoji fonts-noto-cjk fonts-dejavu-core librsvg2-bin openssl
  clang libclang-rt-14-dev clang-format clang-tidy python3 python3-fonttools python3-brotli python3-gi gir1.2-gtk-3.0
  appstream desktop-file-utils dpkg-dev lintian
  g++-mingw-w64-x86-64-posix wine wine64 icoutils nsis zip unzip
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
# A machine that already has Node (for example from NodeSource) keeps it.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for pkg in "${missing[@]}"; do [[ "$pkg" == nodejs || "$pkg" == npm ]] || filtered+=("$pkg"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi

if ((${#missing[@]})); then
  echo "install-deps: installing ${missing[*]}"
  if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; else SUDO=; fi
  # Another install on the machine (a second checkout's run) holds the package lock for a while: wait for it.
  wait_lock=(-o DPkg::Lock::Timeout=600)
  $SUDO apt-get "${wait_lock[@]}" update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get "${wait_lock[@]}" install -y -q "${missing[@]}"
fi

# npm ci only when the lock file changed since the last install.
stamp=ui/node_modules/.glyphery-lock
if [[ ! -f "$stamp" ]] || ! cmp -s ui/package-lock.json "$stamp"; then
  (cd ui && npm ci --no-audit --no-fund)
  cp ui/package-lock.json "$stamp"
fi
echo "install-deps: ready"
