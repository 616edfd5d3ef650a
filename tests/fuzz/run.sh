#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a fixed amount of work:
# a fixed seed and number of inputs, starting from its seed corpus in
# tests/fuzz/corpus/<target>/. A crash, a failed property, a leak, an input
# that runs longer than the timeout or memory beyond the limit fails the run;
# the input is kept in <build>/fuzz/artifacts/ (copy it into the corpus as a
# regression case once the fault is fixed).
#
#   tests/fuzz/run.sh [BUILD_DIR]     build and run every target
#
# FUZZ_RUNS scales the number of inputs (default 1; 0.1 for a quick try).
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
cxx="${FUZZ_CXX:-clang++}"

available() {
  command -v "$cxx" >/dev/null 2>&1 || return 1
  local probe
  probe="$(mktemp -d)"
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    > "$probe/probe.cpp"
  "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
  local rc=$?
  rm -rf "$probe"
  return $rc
}

if ! available; then
  echo "fuzz: $cxx with libFuzzer is not available (install clang and libclang-rt-14-dev)" >&2
  exit 1
fi

build="${1:-$src/build-fuzz}"
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
cmake -S "$src" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER="$cxx" -DKESIMO_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target kesimo_fuzzers -j "$(nproc 2>/dev/null || echo 2)"

scale="${FUZZ_RUNS:-1}"
passed=0
failed=0
# target  inputs  longest input (bytes)
while read -r target runs maxlen; do
  runs="$(awk -v r="$runs" -v s="$scale" 'BEGIN { n = int(r * s); print (n < 1 ? 1 : n) }')"
  work="$build/fuzz/work/$target"
  artifacts="$build/fuzz/artifacts"
  rm -rf "$work"
  mkdir -p "$work" "$artifacts"
  echo "fuzz: $target, $runs inputs"
  start=$(date +%s)
  if ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" UBSAN_OPTIONS="print_stacktrace=1" \
    "$build/fuzz/${target}_fuzz" -seed=1 -runs="$runs" -max_len="$maxlen" -timeout=10 \
      -rss_limit_mb=1024 -malloc_limit_mb=256 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" "$work" "$src/tests/fuzz/corpus/$target" \
      > "$build/fuzz/$target.log" 2>&1; then
    passed=$((passed + 1))
    echo "fuzz: $target passed in $(( $(date +%s) - start )) s ($(grep -m1 'stat::number_of_executed_units' "$build/fuzz/$target.log" | awk '{print $2}') inputs)"
  else
    echo "fuzz: $target FAILED; log: $build/fuzz/$target.log" >&2
    tail -n 40 "$build/fuzz/$target.log" >&2
    failed=$((failed + 1))
  fi
done <<'TARGETS'
question_loader 50000 8192
collection_agreement 50000 8192
question_import 30000 4096
settings_loader 50000 4096
genre_loader 30000 2048
input_decoder 400000 512
output_converter 100000 4096
TARGETS
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
