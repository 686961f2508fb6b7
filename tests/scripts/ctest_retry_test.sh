#!/usr/bin/env bash
# scripts/ctest-retry on a scratch project of three tests: one that passes,
# one that fails once and then passes (an intermittent fault), and one whose
# first run dies in LeakSanitizer's tracer and then passes. The intermittent
# one must fail the run without a second run; the tracer crash must be run
# again and pass, and one that crashes twice fails.
#   ctest_retry_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; echo "--- output:"; cat "$work/out"; exit 1; }

mkdir "$work/project"
cat >"$work/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(retry NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "echo fine")
add_test(NAME intermittent COMMAND sh -c
  "if [ -e ${CMAKE_BINARY_DIR}/intermittent.ran ]; then exit 0; fi; touch ${CMAKE_BINARY_DIR}/intermittent.ran; echo 'expected 1, got 2'; exit 1")
add_test(NAME tracer.crash COMMAND sh -c
  "if [ -e ${CMAKE_BINARY_DIR}/tracer.ran ]; then exit 0; fi; touch ${CMAKE_BINARY_DIR}/tracer.ran; echo 'Tracer caught signal 11: addr=0x0 pc=0x1 sp=0x2' >&2; exit 1")
add_test(NAME always.crashes COMMAND sh -c "echo 'Tracer caught signal 11' >&2; exit 1")
CMAKE
cmake -S "$work/project" -B "$work/build" >/dev/null || exit 1
cd "$work/build" || exit 1
run() { rm -f ./*.ran; "$source_dir/scripts/ctest-retry" --output-on-failure "$@" >"$work/out" 2>&1; }

# Both at once: the intermittent failure fails the run, the tracer crash
# alone is run again.
run -E always
status=$?
[ "$status" != 0 ] || fail "an intermittent failure passed the run"
grep -q "expected 1, got 2" "$work/out" || fail "the first run's output is not in the log"
grep -q '^test: intermittent failed; not run again' "$work/out" || fail "no line says the intermittent test is not run again"
grep -q '^test: running tracer.crash once more' "$work/out" || fail "no line says the tracer crash runs again"
[ "$(grep -c 'Start [0-9]*: intermittent' "$work/out")" = 1 ] || fail "the intermittent test ran more than once"
grep -q '^tests: 2 passed, 1 failed$' "$work/out" || fail "wrong closing count"

# The tracer crash alone: retried, and its second run's pass stands.
run -R 'passes|tracer'
status=$?
[ "$status" = 0 ] || fail "a retried tracer crash that then passed failed the run"
grep -q '^tests: 2 passed, 0 failed$' "$work/out" || fail "wrong closing count after a retry"

# A test that crashes on its second run as well fails the run.
run -R 'always'
status=$?
[ "$status" != 0 ] || fail "a test that crashed in the tracer twice passed the run"
[ "$(grep -c 'Start [0-9]*: always.crashes' "$work/out")" = 2 ] || fail "the crashing test did not run exactly twice"
grep -q '^tests: 0 passed, 1 failed$' "$work/out" || fail "wrong closing count after a failed retry"

echo "ctest-retry: all cases passed"
