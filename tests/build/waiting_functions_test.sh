#!/bin/sh
# tools/asyncify/waiting_functions.py on a small module: what it lists for
# Asyncify (direct calls, calls through an exception wrapper with a fixed
# and with an unknown function, indirect calls, functions left out), and its
# check of a module as built, which fails on a function that can wait but is
# not instrumented.
#
#   waiting_functions_test.sh SOURCE_ROOT
set -u
root=$1
tool="$root/tools/asyncify/waiting_functions.py"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0

# $instrumented marks the functions that read Asyncify's state (the global
# that asyncify_stop_unwind sets), as the instrumentation does.
module() {
  instrumented=$1
  cat <<EOF
(module
 (type \$none (func))
 (import "a" "a" (func \$kesimo_wait_input (param i32)))
 (import "a" "b" (func \$invoke_v (param i32)))
 (global \$state (mut i32) (i32.const 0))
 (table 3 3 funcref)
 (elem (i32.const 1) \$waits \$quiet)
 (func \$asyncify_stop_unwind (global.set \$state (i32.const 0)))
 (func \$waits $(mark waits) (call \$kesimo_wait_input (i32.const 1)))
 (func \$quiet)
 (func \$through_wrapper $(mark through_wrapper) (call \$invoke_v (i32.const 1)))
 (func \$quiet_wrapper (call \$invoke_v (i32.const 2)))
 (func \$unknown_wrapper (param i32) $(mark unknown_wrapper) (call \$invoke_v (local.get 0)))
 (func \$indirect (param i32) $(mark indirect) (call_indirect (type \$none) (local.get 0)))
 (func \$caller $(mark caller) (call \$through_wrapper))
 (func \$left::helper (call \$waits))
 (func \$above_left (call \$left::helper))
 (export "caller" (func \$caller))
)
EOF
}
mark() {
  case " $instrumented " in
    *" $1 "*) printf '(drop (global.get $state))' ;;
  esac
}

expect() {  # what, expected, actual
  if [ "$2" != "$3" ]; then
    printf 'FAIL: %s\n  expected: %s\n  got:      %s\n' "$1" "$2" "$3"
    fail=1
  fi
}

module "caller indirect through_wrapper unknown_wrapper waits" > "$dir/all.wat"
wasm-as -g "$dir/all.wat" -o "$dir/all.wasm" || exit 1
python3 "$tool" "$dir/all.wasm" "$dir/list.txt" kesimo_wait_input 'left::*' || fail=1
expect "the listed functions" "caller indirect through_wrapper unknown_wrapper waits" \
  "$(tr '\n' ' ' < "$dir/list.txt" | sed 's/ $//')"

python3 "$tool" --check "$dir/all.wasm" kesimo_wait_input 'left::*' > "$dir/out" 2>&1
expect "the check of a module with every one instrumented" "0" "$?"

module "caller indirect unknown_wrapper waits" > "$dir/missing.wat"
wasm-as -g "$dir/missing.wat" -o "$dir/missing.wasm" || exit 1
python3 "$tool" --check "$dir/missing.wasm" kesimo_wait_input 'left::*' > "$dir/out" 2>&1
expect "the check of a module with one left out (exit status)" "1" "$?"
expect "the check of a module with one left out (message)" \
  "waiting_functions.py: these functions can wait but are not instrumented: through_wrapper" "$(cat "$dir/out")"

exit $fail
