#!/usr/bin/env bash
# tools/make-samples.sh in a small tree of its own: a clean master becomes a
# Shift-JIS collection and VEX.DAT; a master that `vexc --check` finds fault
# with (an error, or only a note) stops the script with the checker's words,
# and samples/ stays as it was.
#   make_samples_test.sh SOURCE_DIR VEXC
set -uo pipefail
src="$1"
vexc="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A master of 25 records; "answer N=VALUE" sets the answer line of record N,
# "question N=TEXT" its question line.
master() {
  local q answer text
  echo "※1 テスト 1ねんせい もりのはかせ"
  for q in $(seq 1 25); do
    text="もんだい $q"
    answer=$(( (q - 1) % 3 + 1 ))
    for change in "$@"; do
      case "$change" in
        "answer $q="*) answer="${change#answer $q=}" ;;
        "question $q="*) text="${change#question $q=}" ;;
      esac
    done
    printf '%s\nあ\nい\nう\n%s\n' "$text" "$answer"
  done
}

# A tree with the script, one genre and the start collection SANSU/たしざん.
tree() {
  local dir="$work/$1"
  mkdir -p "$dir/tools" "$dir/samples-src/SANSU" "$dir/samples/SANSU"
  cp "$src/tools/make-samples.sh" "$dir/tools/"
  printf 'タイトル\nコメント\n1 SANSU さんすう\n' > "$dir/samples-src/VEX.CFG.txt"
  echo old > "$dir/samples/SANSU/OLD.VEX"
  echo "$dir"
}

# 1. Clean: converted (CR LF, Shift-JIS), checked, copied to VEX.DAT; --check agrees.
dir=$(tree clean)
master > "$dir/samples-src/SANSU/たしざん.txt"
out=$("$dir/tools/make-samples.sh" "$vexc" 2>&1) || fail "a clean master is refused: $out"
[ -f "$dir/samples/SANSU/たしざん.VEX" ] || fail "no SANSU/たしざん.VEX: $out"
cmp -s "$dir/samples/SANSU/たしざん.VEX" "$dir/samples/VEX.DAT" || fail "VEX.DAT is not the first collection"
[ ! -e "$dir/samples/SANSU/OLD.VEX" ] || fail "a file without a master stays in samples/"
head -c 4 "$dir/samples/SANSU/たしざん.VEX" | od -An -tx1 | grep -q '81 a6 31 20' ||
  fail "not Shift-JIS: $(head -c 4 "$dir/samples/SANSU/たしざん.VEX" | od -An -tx1)"
grep -q $'\r$' "$dir/samples/SANSU/たしざん.VEX" || fail "no CR LF line ends"
out=$("$dir/tools/make-samples.sh" --check "$vexc" 2>&1) || fail "--check fails on what the script wrote: $out"

# 2. --check finds a stale samples/.
echo changed >> "$dir/samples/VEX.DAT"
out=$("$dir/tools/make-samples.sh" --check "$vexc" 2>&1) && fail "--check passes a changed VEX.DAT"
grep -q "samples/ is not what samples-src/ makes" <<<"$out" || fail "--check does not say why: $out"

# 3. Faulty masters: each stops the script, samples/ untouched.
check_refused() {
  local what=$1 words=$2
  shift 2
  local dir
  dir=$(tree "refused-$(echo "$what" | tr -c 'a-z' _)")
  master "$@" > "$dir/samples-src/SANSU/たしざん.txt"
  out=$("$dir/tools/make-samples.sh" "$vexc" 2>&1) && fail "$what: accepted"
  grep -qF "$words" <<<"$out" || fail "$what: the checker's words '$words' missing: $out"
  grep -q "make-samples: .*たしざん.txt" <<<"$out" || fail "$what: the master is not named: $out"
  [ -f "$dir/samples/SANSU/OLD.VEX" ] && [ ! -e "$dir/samples/VEX.DAT" ] || fail "$what: samples/ changed"
}
check_refused "answer out of range" "範囲外" "answer 7=4"
check_refused "answer not a number" "数字ではありません" "answer 3=x"
check_refused "question over 62 bytes" "長すぎ" "question 2=$(printf 'あ%.0s' $(seq 1 32))"
check_refused "a question that is never asked (a note)" "(note)" "question 5=ひとやすみ〕"

exit $((failures > 0))
