#!/usr/bin/env bash
# Records what every test of the built suite showed (each screen at each key, with attributes),
# printed, sent to the ports and left in its shop folder, one file per test in OUTDIR; then, given
# a second folder, compares the two records test by test. Used to show that a change of structure
# leaves every screen, printed byte and file as it was:
#   scripts/record_tests.sh /tmp/before            # on the old tree
#   scripts/record_tests.sh /tmp/after /tmp/before # on the new tree: differences, exit 1 if any
# Only tests present in both records are compared (a new test has nothing to compare with).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:?usage: record_tests.sh OUTDIR [BEFORE]}
before=${2:-}
rm -rf "$out" && mkdir -p "$out"
out=$(cd "$out" && pwd)
VRN_TEST_RECORD="$out" ctest --test-dir build -j"$(nproc)" --timeout 600 >"$out.ctest.log" 2>&1 || {
  echo "some tests failed; see $out.ctest.log" >&2
}
echo "recorded $(ls "$out" | wc -l) tests in $out"
[ -n "$before" ] || exit 0
# The random part of a temporary folder's name (mkdtemp) is no difference.
norm() { LC_ALL=C sed -E 's#(/tmp/[A-Za-z0-9_-]+\.)[A-Za-z0-9]{6}#\1XXXXXX#g' "$1"; }
differ=0 same=0
for f in "$before"/*.rec; do
  name=$(basename "$f")
  [ -e "$out/$name" ] || continue
  if cmp -s "$f" "$out/$name" || cmp -s <(norm "$f") <(norm "$out/$name"); then
    same=$((same + 1))
  else
    differ=$((differ + 1)); echo "differs: ${name%.rec}"
  fi
done
echo "$same tests recorded identically, $differ differ"
[ "$differ" -eq 0 ]
