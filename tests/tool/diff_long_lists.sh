#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# reposit diff where the lists are long enough to be matched by hashing: 40 attributes of one
# object, 40 children of one object, 40 definitions. Each case changes the second file and
# names the lines the diff must print (the memory and total lines aside).
#   diff_long_lists.sh REPOSIT CASE SCRATCH_DIR
set -u
reposit=$1 case=$2 scratch=$3
mkdir -p "$scratch" && cd "$scratch" || exit 1

# One object Wide of 40 attributes a0.. and 40 children C0..; or 40 templates T0.. of one
# object each. SKIP leaves an item out, SWAP puts item SWAP after item SWAP + 1, RETYPE makes
# that attribute a Real, EXTRA adds one more at the end.
wide() {
  awk -v skip="${SKIP:--1}" -v swap="${SWAP:--1}" -v retype="${RETYPE:--1}" -v extra="${EXTRA:-0}" \
      -v what="$1" 'function at(i) { return swap < 0 ? i : i == swap ? i + 1 : i == swap + 1 ? swap : i }
  BEGIN {
    n = 40 + extra
    if (what == "definitions") {
      for (k = 0; k < n; k++) if ((i = at(k)) != skip)
        printf "Template T%d\n Object O%d\n EndObject\nEndTemplate\n", i, i
      exit
    }
    print "Template W\n Object Wide"
    for (k = 0; k < n; k++) if ((i = at(k)) != skip && what == "attributes")
      printf "  %s a%d\n", i == retype ? "Real" : "Integer", i
    for (k = 0; k < n; k++) if ((i = at(k)) != skip && what == "children")
      printf "  Object C%d\n  EndObject\n", i
    print " EndObject\nEndTemplate"
  }'
}

case $case in
attributes_changed) what=attributes second="SKIP=20 RETYPE=30 EXTRA=1"
  expected="Template W/Wide/a20: removed
Template W/Wide/a30: type Integer -> Real
Template W/Wide/a40: added" ;;
attributes_reordered) what=attributes second="SWAP=5"
  expected="Template W/Wide: order of attributes changed" ;;
children_changed) what=children second="SKIP=20 EXTRA=1"
  expected="Template W/Wide/C20[1]: removed
Template W/Wide/C40[1]: added" ;;
children_reordered) what=children second="SWAP=5"
  expected="Template W/Wide: order of children changed" ;;
definitions_changed) what=definitions second="SKIP=20 EXTRA=1"
  expected="Template T20: removed
Template T40: added" ;;
*) echo "no case $case" && exit 1 ;;
esac

wide "$what" >a.def && (eval "export $second" && wide "$what") >b.def || exit 1
"$reposit" dump a.def >a.dump && "$reposit" dump b.def >b.dump || exit 1
"$reposit" diff a.dump b.dump >diff.txt
code=$?
grep -v -e ": memory " -e "^Total repository memory" diff.txt >found.txt
printf '%s\n' "$expected" >expected.txt
if [ "$code" -ne 1 ] || ! cmp -s found.txt expected.txt; then
  echo "exit $code, expected 1; the diff:" && cat diff.txt && echo "expected:" && cat expected.txt
  exit 1
fi
