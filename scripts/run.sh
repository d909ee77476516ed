#!/usr/bin/env bash
# Starts the reference services in the background and opens the window. Without a display
# it runs the window under Xvfb, saves build/screenshot.png once painted and exits.
set -euo pipefail
cd "$(dirname "$0")/.."

services_pid=
if [[ -x build/glyphery-services ]]; then
  build/glyphery-services >build/services.log 2>&1 &
  services_pid=$!
  echo "reference services running (log: build/services.log)"
fi
cleanup() { [[ -n "$services_pid" ]] && kill "$services_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  build/glyphery
else
  echo "no display: running the window under Xvfb for a screenshot"
  node scripts/screenshot.mjs build/screenshot.png
fi
