#!/usr/bin/env bash
# The Debian package is reproducible: the package of this checkout (build/glyphery_*.deb, made by
# scripts/package.sh) and one built from scratch from a clone of the same commit in a temporary
# folder, later and elsewhere, must be the same bytes. The clone gets a copy of ui/node_modules
# (the npm install is not under test); the interface, the program and the package are built anew
# there, without the test suites. Run from scripts/test-package.sh after the package is built.
# A work tree with uncommitted changes cannot be compared with its commit: skipped (failed in CI).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
fail() { echo "test-reproducible: FAIL: $*" >&2; exit 1; }

debs=(build/glyphery_*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "no build/glyphery_*.deb: run scripts/package.sh first"
first=${debs[0]}
if [[ -n "$(git status --porcelain --untracked-files=no)" ]]; then
  [[ ${CI:-} == true ]] && fail "the work tree has uncommitted changes"
  echo "test-reproducible: SKIPPED: the work tree has uncommitted changes, so its package is not its commit's"
  exit 0
fi
commit=$(git rev-parse HEAD)

work=$(mktemp -d "${TMPDIR:-/tmp}/glyphery-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Read-only on this repository: a clone, not a worktree (which would register itself in it).
git clone -q --no-checkout "$repo" "$work/glyphery"
git -C "$work/glyphery" checkout -q --detach "$commit"
cp -a ui/node_modules "$work/glyphery/ui/node_modules"
echo "test-reproducible: building $commit again in $work/glyphery"
(
  cd "$work/glyphery"
  (cd ui && npm run build) >"$work/ui.log" 2>&1 || { cat "$work/ui.log" >&2; exit 1; }
  cmake --preset release -DGLYPHERY_BUILD_TESTS=OFF >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
  nice -n 5 cmake --build build/release -j"${JOBS:-$(nproc)}" >"$work/build.log" 2>&1 || { tail -50 "$work/build.log" >&2; exit 1; }
  echo "test-reproducible: the second build compiled $(grep -c 'Building C' "$work/build.log") units from scratch"
  BUILD_DIR=build/release scripts/package.sh
) || fail "the second build failed"
second=("$work"/glyphery/build/glyphery_*.deb)
[[ -f "${second[0]}" ]] || fail "the second build made no package"

sha256sum "$first" "${second[0]}"
if ! cmp -s "$first" "${second[0]}"; then
  # Where they differ: the members' lists and contents.
  for side in a b; do mkdir -p "$work/$side"; done
  dpkg-deb -R "$first" "$work/a"
  dpkg-deb -R "${second[0]}" "$work/b"
  diff <(dpkg-deb -c "$first") <(dpkg-deb -c "${second[0]}") || true
  diff -r "$work/a" "$work/b" || true
  fail "two builds of $commit gave different packages"
fi
echo "test-reproducible: ok: two builds of $commit in different folders gave the same package"
