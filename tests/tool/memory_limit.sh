#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# The reposit tool under an address-space limit that its input does not fit in: it says that
# memory ran out and exits 2, whether the library or the tool itself ran short, and never
# aborts.
#   memory_limit.sh REPOSIT COMMAND SCRATCH_DIR   (COMMAND: check list dump json view diff)
set -u
reposit=$1 command=$2 scratch=$3
limit_kb=16384
mkdir -p "$scratch" || exit 1
cd "$scratch" || exit 1

# 40,000 templates of one object and one attribute each, about 13 MB, and their dump.
awk 'BEGIN { for (i = 0; i < 40000; i++)
  printf "Template T%d\n  Object O%d\n    Integer a\n  EndObject\nEndTemplate\n", i, i }' >big.def
case $command in
json | view | diff)
  "$reposit" dump big.def >big.dump || exit 1
  input="big.dump"
  [ "$command" = diff ] && input="big.dump big.dump"
  ;;
*) input=big.def ;;
esac

# shellcheck disable=SC2086 # the inputs are two words for diff
(ulimit -v "$limit_kb" && exec "$reposit" "$command" $input) >out.txt 2>err.txt
code=$?
echo "exit $code"
cat err.txt
[ "$code" -eq 2 ] && grep -q "out of memory" err.txt
