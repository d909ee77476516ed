#!/usr/bin/env bash
# Runs every suite: host (CTest), interface logic (Vitest), browser (Playwright + Chromium)
# and the real app under Xvfb (WebKitWebDriver). Stops at the first failing suite.
set -euo pipefail
cd "$(dirname "$0")/.."
export NO_COLOR=1

step() { printf '\n== %s\n' "$*"; }

step "host and services (ctest)"
ctest --test-dir build/release --output-on-failure -j"$(nproc)"
step "Windows build: core tests and the Win32 window under Wine" && scripts/test-windows.sh

step "interface logic (vitest)"
(cd ui && npx vitest run)

if [[ -f ui/vitest.e2e.config.ts ]]; then
  step "interface in Chromium (playwright)"
  (cd ui && npx vitest run -c vitest.e2e.config.ts)
fi

step "real app under Xvfb (WebKitWebDriver)"
(cd ui && npx vitest run -c vitest.app.config.ts)
