#!/usr/bin/env bash
# Runs a build folder's tests with ctest (further arguments go to ctest) and
# fails when any test did not run: make check runs every test, so a test that
# skips itself for something missing is a failure here, not a pass.
set -uo pipefail
build="$1"
shift
log="$build/ctest-output.log"
(cd "$build" && ctest --output-on-failure --no-tests=error "$@") 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
[ "$rc" -ne 0 ] && exit "$rc"
if grep -q "The following tests did not run:" "$log"; then
  echo "run-ctest: tests were skipped (listed above); make check runs every test" >&2
  exit 1
fi
exit 0
