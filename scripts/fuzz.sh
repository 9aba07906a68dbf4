#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each one, all in parallel, for a fixed time from its seed files.
# Usage: scripts/fuzz.sh [seconds per target, default 10] [target names...]
# A finding stops its target; the input that shows it is kept under
# build-fuzz/findings/ and the script fails. Cores left over when there are
# fewer targets than cores go to the targets as libFuzzer's fork workers.
# Inputs that run long are picked less often (-entropic_scale_per_exec_time):
# a round trip of a small list that writes a large file would otherwise take
# most of a run's time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
dir=build-fuzz
jobs=$(nproc 2>/dev/null || echo 2)
CC=clang CXX=clang++ cmake -S . -B "$dir" -DPOINTRY_FUZZ=ON -DPOINTRY_TESTS=OFF -DPOINTRY_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" >/dev/null
cmake --build "$dir" -j"$jobs" --target fuzz_targets
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$source" .cpp)")
  done
fi
mkdir -p "$dir/findings" "$dir/logs"
work=$(mktemp -d)
trap 'rm -rf "$work" ${scratch:+"$scratch"}' EXIT
# The targets' scratch folders, in memory where there is /dev/shm; removed
# with the run, also those of fork workers stopped at its end.
scratch=$(mktemp -d -p /dev/shm pointry-fuzz-run-XXXXXX 2>/dev/null || mktemp -d)
export POINTRY_FUZZ_SCRATCH=$scratch
touch "$work/start"
workers=$((jobs / ${#targets[@]}))
fork=()
[ "$workers" -gt 1 ] && fork=(-fork="$workers")
pids=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  # Work on a copy of the seeds: new inputs found on the way are not committed.
  mkdir -p "$work/$name"
  [ -d "tests/fuzz/seeds/$name" ] && cp -r "tests/fuzz/seeds/$name/." "$work/$name/"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$dir/tests/fuzz/$target" "${fork[@]}" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/findings/$name-" -print_final_stats=1 -entropic_scale_per_exec_time=1 \
    "$work/$name" >"$dir/logs/$name.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  name=${targets[$i]#fuzz_}
  ended=0
  wait "${pids[$i]}" || ended=$?
  # A fork worker's finding is kept as an input file even where the run
  # itself ends well (an input that fails while the seeds are first read).
  found=$(find "$dir/findings" -name "$name-*" -newer "$work/start" | head -1)
  if [ "$ended" -eq 0 ] && [ -z "$found" ]; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/logs/$name.log" | grep -o '[0-9]*$' || true)
    # Fork workers: the parent's last progress line counts every worker's inputs.
    [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*:' "$dir/logs/$name.log" | tail -1 | tr -d '#:' || true)
    echo "fuzz $name: no finding in ${seconds} s (${runs:-?} inputs${fork:+, ${workers} workers})"
  else
    [ -n "$found" ] && echo "fuzz $name: input kept as $found"
    echo "fuzz $name: FINDING (log $dir/logs/$name.log)"
    grep -E 'ERROR|SUMMARY|fuzz property failed|wx assertion|runtime error|Test unit written' \
      "$dir/logs/$name.log" | head -20 || true
    status=1
  fi
done
exit $status
