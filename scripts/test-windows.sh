#!/usr/bin/env bash
# The Windows build under Wine: cross-builds (scripts/build-windows.sh), runs the core's test
# executables through CTest under wine, then opens the Win32 window under Xvfb and checks its size,
# minimum and a clipboard round trip with xclip. The window part uses an X display: run this under
# the app lock (flock /tmp/glyphery-app.lock make test-windows) when others may be testing.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-2}
BUILD=build/windows-cross

scripts/build-windows.sh

export WINEPREFIX=$PWD/$BUILD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "test-windows: creating the Wine prefix (once)"
  timeout 300 wine wineboot --init >/dev/null 2>&1
  timeout 120 wineserver --wait || true
fi

echo "test-windows: core tests under wine"
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS"

echo "test-windows: the Win32 window under Wine + Xvfb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GLYPHERY_WORK=$work GLYPHERY_CHECK_EXE=$PWD/$BUILD/host/win32_window_check.exe
timeout 300 xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -euo pipefail
  work=$GLYPHERY_WORK
  printf "%s" "Glyphery 剪贴板 😀 é" > "$work/text"
  export GLYPHERY_CLIPBOARD_TEXT_FILE="Z:$work/text" GLYPHERY_CLIPBOARD_WRITTEN="Z:$work/written" \
         GLYPHERY_CLIPBOARD_EXPECT="Z:$work/expect"
  wine "$GLYPHERY_CHECK_EXE" > "$work/out" 2>&1 &
  check=$!
  for _ in $(seq 1200); do [[ -f $work/written ]] && break; kill -0 $check 2>/dev/null || break; sleep 0.1; done
  status=0
  if [[ -f $work/written ]]; then
    got=$(xclip -o -selection clipboard || true)
    if [[ $got == "$(cat "$work/text")" ]]; then echo "ok xclip reads what the window wrote: $got"
    else echo "FAIL xclip read \"$got\""; status=1; fi
    printf "%s" "from xclip 你好" | xclip -i -selection clipboard 2>/dev/null
    printf "%s" "from xclip 你好" > "$work/expect.part" && mv "$work/expect.part" "$work/expect"
  else
    echo "FAIL the window never wrote the clipboard"; status=1
    printf none > "$work/expect"
  fi
  wait $check || status=1
  cat "$work/out"
  grep -q "^FAIL" "$work/out" && status=1
  exit $status
'
wineserver -k 2>/dev/null || true
echo "test-windows: passed"
