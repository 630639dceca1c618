#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# A dump cut short is no dump, through the tool as a user runs it: reposit json of a cut on
# standard input exits 2 naming the line where the text stops, and reposit diff of a cut says
# it cannot read it (exit 2, nothing on standard output), for every 61st cut of the dump and
# the cuts that matter most (nothing, one byte, just before the first memory line, inside the
# total line, before the last line end). The whole dump exits 0. (The reader is swept over
# every cut in process, by dump_file_test.)
#   cut_dump.sh REPOSIT DUMP SCRATCH_DIR
set -u
reposit=$1 dump=$2 scratch=$3
mkdir -p "$scratch" && cd "$scratch" || exit 1

whole=$(wc -c <"$dump")
first_memory=$(grep -b -m 1 '^Memory used for' "$dump" | cut -d : -f 1)
failures=0
for cut in 0 1 $((first_memory - 1)) $((whole - 3)) $((whole - 1)) $(seq 2 61 "$whole"); do
  [ "$cut" -lt "$whole" ] || continue
  head -c "$cut" "$dump" >cut.dump
  # The line where the text stops: the last one, ended or not; line 1 for nothing at all.
  line=$(tr -dc '\n' <cut.dump | wc -c)
  [ "$cut" -gt 0 ] && [ "$(tail -c 1 cut.dump | wc -l)" -eq 0 ] && line=$((line + 1))
  [ "$line" -eq 0 ] && line=1
  "$reposit" json - <cut.dump >out.txt 2>err.txt
  code=$?
  if [ "$code" -ne 2 ] || ! grep -q "^<stdin>:$line: error: " err.txt; then
    echo "json of the first $cut bytes: exit $code, not 2 at line $line"
    cat err.txt
    failures=$((failures + 1))
  fi
  "$reposit" diff "$dump" cut.dump >out.txt 2>err.txt
  code=$?
  if [ "$code" -ne 2 ] || [ -s out.txt ] || ! grep -q "^cut.dump:$line: error: " err.txt; then
    echo "diff with the first $cut bytes: exit $code, not 2 at line $line"
    cat out.txt err.txt
    failures=$((failures + 1))
  fi
done
"$reposit" json - <"$dump" >out.txt 2>err.txt || {
  echo "json of the whole dump: exit $?"
  cat err.txt
  failures=$((failures + 1))
}
echo "$failures failures"
[ "$failures" -eq 0 ]
