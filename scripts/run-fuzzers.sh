#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a set time over a scratch copy
# of its seed corpus. Fails on the first target that crashes or breaks an invariant.
# Usage: scripts/run-fuzzers.sh [SECONDS_PER_TARGET] (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
build="${FUZZ_BUILD:-build-fuzz}"
jobs="$(nproc)"
# One target for each fuzz/*_fuzz.cc, as fuzz/CMakeLists.txt builds them.
targets=()
for source in fuzz/*_fuzz.cc; do
  targets+=("$(basename "$source" .cc)")
done

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DINTRO_FUZZ=ON -DINTRO_TESTS=OFF \
  -DINTRO_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers -j "$jobs"

# The longest input a target is given: the intro text needs room for lines past the
# longest text and for a table that overflows the text space; the deflate's search costs
# every byte hundreds of checks, which the coverage count makes slow.
maxLength() {
  case "$1" in
    intro_text_fuzz) echo 70000 ;;
    deflate_fuzz) echo 1024 ;;
    *) echo 4096 ;;
  esac
}

for target in "${targets[@]}"; do
  work="$build/fuzz-run/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  cp fuzz/corpus/"$target"/* "$work/corpus/"
  log="$work/log.txt"
  echo "fuzzing $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -max_len="$(maxLength "$target")" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "$target FAILED; the input is in $work/artifacts/" >&2
    exit 1
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  echo "$target: ${runs:-?} runs, no failure"
done
