#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UBSan) in build/fuzz and runs each
# for FUZZ_SECONDS (default 600) on its committed seed corpus. New inputs found go to a working
# corpus in build/fuzz/corpus/<target>, crashes to build/fuzz/crashes/<target>/. Keep every crash
# input, once fixed, in host/fuzz/crashes/<target>/: it is a seed here and the normal test run
# replays it (fuzz_replay_<target>, host/fuzz/Replay.cmake).
#   FUZZ_SECONDS=20 scripts/fuzz.sh               # short smoke run of every target
#   scripts/fuzz.sh channel_message file_name     # only these targets
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${FUZZ_SECONDS:-600}
BUILD=${FUZZ_BUILD_DIR:-build/fuzz}
JOBS=${JOBS:-2}
CC_BIN=${FUZZ_CC:-clang-14}
CXX_BIN=${FUZZ_CXX:-clang++-14}
ALL_TARGETS=(download_url file_name store_file asset_path channel_message)
TARGETS=("$@")
((${#TARGETS[@]})) || TARGETS=("${ALL_TARGETS[@]}")

# Larger inputs where depth and size matter (nested JSON, long paths); libFuzzer's 4 KiB elsewhere.
max_len_for() {
  case "$1" in
    channel_message|store_file) echo 65536 ;;
    *) echo 4096 ;;
  esac
}

if [[ ! -f "$BUILD/CMakeCache.txt" ]]; then
  CC=$CC_BIN CXX=$CXX_BIN cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGLYPHERY_FUZZ=ON -DGLYPHERY_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD" -j"$JOBS" --target $(printf 'fuzz_%s ' "${TARGETS[@]}")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for target in "${TARGETS[@]}"; do
  seeds=host/fuzz/corpus/$target
  work=$BUILD/corpus/$target
  crashes=$BUILD/crashes/$target
  mkdir -p "$work" "$crashes"
  known=()
  [[ -d host/fuzz/crashes/$target ]] && known=("host/fuzz/crashes/$target")
  dict=()
  [[ -f host/fuzz/$target.dict ]] && dict=(-dict="host/fuzz/$target.dict")
  log=$BUILD/$target.log
  printf '== fuzz_%s for %ss\n' "$target" "$SECONDS_EACH"
  if "$BUILD/fuzz/fuzz_$target" "$work" "$seeds" "${known[@]}" "${dict[@]}" -max_total_time="$SECONDS_EACH" \
      -max_len="$(max_len_for "$target")" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$crashes/" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "   ok: ${runs:-?} executions in ${SECONDS_EACH}s; corpus $(ls "$work" | wc -l) inputs"
  else
    status=1
    echo "   FAILED: see $log and $crashes/"
    grep -m5 -E 'ERROR|invariant broken|runtime error' "$log" || tail -20 "$log"
  fi
done
exit $status
