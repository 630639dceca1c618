#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# A definition file of 200,000 attributes under address-space limits where the tool can hold
# its bytes but the library could not read it whole: the tool refuses it before the library
# starts (whose reading, its side indexes dropped for want of memory, would walk its records
# at every line, in a time that grows with the square of the lines), says so and exits 2.
#   memory_refused_early.sh REPOSIT SCRATCH_DIR
set -u
reposit=$1 scratch=$2
mkdir -p "$scratch" && cd "$scratch" || exit 1

awk 'BEGIN { print "Template T\n  Object O"; for (i = 0; i < 200000; i++) printf "    Integer a%d\n", i
  print "  EndObject\nEndTemplate" }' >wide.def
failures=0
for limit_mb in 22 26 32; do
  for command in json view check; do
    (ulimit -v $((limit_mb * 1024)) && exec "$reposit" "$command" wide.def) >out.txt 2>err.txt
    code=$?
    if [ "$code" -ne 2 ] ||
      ! grep -q "^reposit: out of memory: 'wide.def' is too large to be read in the memory at hand$" err.txt; then
      echo "$command under $limit_mb MB: exit $code"
      cat err.txt
      failures=$((failures + 1))
    fi
  done
done
echo "$failures failures"
[ "$failures" -eq 0 ]
