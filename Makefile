# Glyphery's front door. `make run` and `make test` do everything on a fresh Debian 12 machine.
PRESET ?= release
BUILD_DIR := build/$(PRESET)
JOBS ?= $(shell nproc)

.PHONY: deps ui build run test test-host test-ui test-browser test-app test-services package bench fuzz clean windows test-windows \
	lint format screenshots

deps:
	scripts/install-deps.sh

ui:
	cd ui && npm run build

build: ui
	cmake --preset $(PRESET) >/dev/null
	cmake --build $(BUILD_DIR) -j$(JOBS)
	ln -sfn $(PRESET)/glyphery build/glyphery
	@if [ -x $(BUILD_DIR)/glyphery-services ]; then ln -sfn $(PRESET)/glyphery-services build/glyphery-services; fi
	@echo "built build/glyphery"

run: deps build
	scripts/run.sh

test: deps build
	scripts/test.sh

# A Debian package of the program: build/glyphery_<version>_<arch>.deb.
package: deps build
	BUILD_DIR=$(BUILD_DIR) scripts/package.sh

test-host:
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

test-ui:
	cd ui && npx vitest run

test-browser:
	cd ui && npx vitest run -c vitest.e2e.config.ts

test-app:
	cd ui && npx vitest run -c vitest.app.config.ts

# Pictures of the interface in Chromium at its three layouts, for a person to look at (no test):
# build/screenshots/browser, or GLYPHERY_SCREENSHOT_DIR.
screenshots: ui
	cd ui && node scripts/screenshots.mjs

# clang-format and clang-tidy (over $(BUILD_DIR)'s compile database), Prettier and ESLint; fails on any finding.
lint: deps
	PRESET=$(PRESET) JOBS=$(JOBS) scripts/lint.sh

# Rewrites the C++ and the TypeScript/JavaScript in the house style.
format: deps
	scripts/format.sh

# Windows from this machine: MinGW-w64 cross build (preset windows-cross) and the tests under Wine.
# The window test opens an X display: run it as `flock /tmp/glyphery-app.lock make test-windows`.
windows: ui
	JOBS=$(JOBS) scripts/build-windows.sh

test-windows:
	JOBS=$(JOBS) scripts/test-windows.sh

# libFuzzer targets under ASan + UBSan in build/fuzz, FUZZ_SECONDS each (FUZZ_SECONDS=20 for a smoke run).
FUZZ_SECONDS ?= 600
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz.sh

bench: build
	BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) bench/run.sh

clean:
	rm -rf build ui/dist
