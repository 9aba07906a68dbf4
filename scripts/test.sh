#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: a normal build, then
# a build with AddressSanitizer and UndefinedBehaviorSanitizer, then each
# libFuzzer target for 10 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
status=0
run_suite() {
  local dir=$1
  shift
  echo "== build $dir"
  bash scripts/build.sh "$dir" "$@"
  echo "== tests $dir"
  (cd "$dir" && ctest -j"$jobs" --output-on-failure --timeout 900) || status=1
}
run_suite build -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-sanitize -DPOINTRY_SANITIZE=ON -DPOINTRY_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"
# Every fuzz target for a short fixed time, so that a regression shows.
echo "== fuzz"
bash scripts/fuzz.sh 10 || status=1
exit $status
