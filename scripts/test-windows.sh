#!/usr/bin/env bash
# The Windows build under Wine: cross-builds (scripts/build-windows.sh), runs the core's test
# executables through CTest under wine, starts glyphery.exe without a WebView2 runtime (Wine has
# none) and checks that it ends with status 101 and says why, checks the executable's metadata,
# the zip and the installer (host/tests/windows/windows_packages.py), then opens the Win32 window
# under Xvfb and checks its size, minimum and a clipboard round trip with xclip, and drives
# glyphery.exe through the stand-in WebView2 runtime (host/tests/windows/webview2_scenarios.py).
# The window parts use an X display: run this under the app lock
# (flock /tmp/glyphery-app.lock make test-windows) when others may be testing.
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
# One Wine server for the whole run: tests starting while a server winds down are dropped by Wine.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS"

work=$(mktemp -d)
trap 'rm -rf "$work"; wineserver -k 2>/dev/null || true' EXIT

# Runs glyphery.exe from folder $1 with its standard error in a file; checks status 101 and that
# the error names $2. Standard error is a file, so no message box is shown.
expect_fatal_start() {
  local folder=$1 expected=$2 status=0
  (cd "$folder" && timeout 180 wine ./glyphery.exe > "$work/start.out" 2> "$work/start.err") || status=$?
  local said
  said=$(grep -a "running the application failed" "$work/start.err" || true)
  if [[ $status == 101 && $said == *"$expected"* ]]; then
    echo "ok exit status 101: $said"
  else
    echo "FAIL expected exit status 101 and \"$expected\"; got status $status and:"
    cat "$work/start.err"
    return 1
  fi
}

# glyphery.exe's command line answers before anything starts (core/shell/command_line), here with
# its standard output and error redirected, as a script or CI has them.
expect_answer() {  # status stream expected-text arguments...
  local expected_status=$1 stream=$2 text=$3 status=0
  shift 3
  (cd "$BUILD" && timeout 120 wine ./glyphery.exe "$@" > "$work/answer.out" 2> "$work/answer.err") || status=$?
  if [[ $status == "$expected_status" ]] && grep -qF -- "$text" "$work/answer.$stream"; then
    echo "ok glyphery.exe $* exits $status: $(head -n1 "$work/answer.$stream" | tr -d '\r')"
  else
    echo "FAIL glyphery.exe $*: expected status $expected_status and \"$text\" on std$stream; got status $status and:"
    cat "$work/answer.out" "$work/answer.err"
    return 1
  fi
}

if [[ -f $BUILD/glyphery.exe ]]; then
  echo "test-windows: glyphery.exe --version, --help and an unknown option"
  version=$(sed -nE 's/^[[:space:]]*project[[:space:]]*\([^)]*VERSION[[:space:]]+([0-9.]+).*/\1/Ip' CMakeLists.txt)
  expect_answer 0 out "Glyphery $version" --version
  expect_answer 0 out "Usage: glyphery [OPTION]" --help
  expect_answer 2 err "unknown option '--bogus'" --bogus
  echo "test-windows: glyphery.exe without the WebView2 runtime"
  expect_fatal_start "$BUILD" "the Microsoft Edge WebView2 Runtime is not installed"
  echo "test-windows: glyphery.exe without WebView2Loader.dll beside it"
  mkdir -p "$work/alone" && cp "$BUILD/glyphery.exe" "$work/alone/"
  expect_fatal_start "$work/alone" "the WebView2 loader is missing"
elif [[ ${CI:-} == true ]]; then
  # CI installs dotnet (scripts/install-deps.sh), so a missing glyphery.exe there is a broken build.
  echo "FAIL test-windows: no glyphery.exe (no WebView2 SDK, is the dotnet CLI missing?); CI must check its start-up"
  exit 1
else
  echo "test-windows: no glyphery.exe (no WebView2 SDK): its start-up checks are skipped"
fi

# The runs above made windows without a display (message-only ones), so this prefix's Wine session
# has a desktop without one; the window check gets a fresh session under Xvfb.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

echo "test-windows: the Win32 window under Wine + Xvfb"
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
    # Wine takes the X selection a moment after the window writes; wait for the text.
    for _ in $(seq 300); do
      got=$(timeout 5 xclip -o -selection clipboard 2>/dev/null || true)
      [[ $got == "$(cat "$work/text")" ]] && break
      sleep 0.1
    done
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
wineserver -w 2>/dev/null || true

# Under Xvfb again: the executable's metadata, the zip and the installer (silent and through its
# pages), then glyphery.exe itself driven by the stand-in WebView2 runtime (a test-only
# WebView2Loader.dll): start-up order and settings, requests, channel, navigation lock, failed
# processes, window, close. The screen is larger than the window at 144 DPI, which Wine would
# otherwise clamp to it.
if [[ -f $BUILD/glyphery.exe ]]; then
  echo "test-windows: the packages, and glyphery.exe with the stand-in WebView2 runtime, under Wine + Xvfb"
  GLYPHERY_WINDOWS_BUILD=$PWD/$BUILD GLYPHERY_UI_DIST=$PWD/ui/dist \
    timeout 1800 xvfb-run -a -s "-screen 0 2400x1600x24" bash -c '
      wineserver -p
      status=0
      timeout 900 python3 host/tests/windows/windows_packages.py || status=$?
      timeout 1200 python3 host/tests/windows/webview2_scenarios.py || status=$?
      wineserver -k 2>/dev/null || true
      exit $status'
fi
echo "test-windows: passed"
