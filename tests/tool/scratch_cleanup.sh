#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# What the reposit tool leaves in its scratch folder. Ended by SIGTERM, SIGINT or SIGHUP while
# it waits for its second input (a FIFO), after the library has its message file and the copy
# of the first: nothing, and it ends by that signal. Told to ignore SIGHUP (as nohup does), it
# goes on. And a run removes the scratch files of processes that no longer run, once an hour
# old, and nothing else.
#   scratch_cleanup.sh REPOSIT DEFINITION_FILE SCRATCH_DIR
set -u
reposit=$1 definitions=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch/tmp" || exit 1
TMPDIR=$scratch/tmp
export TMPDIR
failures=0
fail() {
  echo "$1"
  ls -la "$TMPDIR"
  failures=$((failures + 1))
}
left() {
  [ -n "$(ls -A "$TMPDIR")" ]
}

# Starts `reposit check DEFINITIONS FIFO` with `signal` at its default (or ignored, with
# "ignore"), and returns once it is reading the FIFO: its writer, descriptor 3, is then open.
start_waiting() {
  rm -f "$scratch/fifo" && mkfifo "$scratch/fifo" || exit 1
  if [ "$2" = ignore ]; then
    (trap '' "$1" && exec "$reposit" check "$definitions" "$scratch/fifo") >/dev/null 2>&1 &
  else
    env --default-signal="$1" "$reposit" check "$definitions" "$scratch/fifo" >/dev/null 2>&1 &
  fi
  pid=$!
  exec 3>"$scratch/fifo"
}

for case in TERM:15 INT:2 HUP:1; do
  signal=${case%:*}
  start_waiting "$signal" default
  kill -s "$signal" "$pid"
  wait "$pid"
  code=$?
  exec 3>&-
  expected=$((128 + ${case#*:}))
  [ "$code" -eq "$expected" ] || fail "SIG$signal: exit $code, not $expected"
  left && fail "SIG$signal left scratch files"
  rm -rf "${TMPDIR:?}"/*
done

start_waiting HUP ignore
kill -s HUP "$pid"
echo "% nothing more" >&3
exec 3>&-
wait "$pid"
code=$?
[ "$code" -eq 0 ] || fail "SIGHUP ignored: exit $code, not 0"
left && fail "SIGHUP ignored: scratch files left"

# More definition files than descriptors to hold their copies open: each file is read, and
# nothing stays behind.
mkdir -p "$scratch/many" || exit 1
for i in $(seq 1 80); do
  printf 'Template T%d\n  Object O%d\n  EndObject\nEndTemplate\n' "$i" "$i" >"$scratch/many/f$i.def"
done
listed=$( (ulimit -n 48 && cd "$scratch/many" && exec "$reposit" list $(ls)) | grep -c '^Template ')
[ "$listed" -eq 80 ] || fail "80 files with 48 descriptors: $listed listed"
left && fail "80 files: scratch files left"

# A process number above the system's largest runs no process; this run's own parent does.
gone=$(($(cat /proc/sys/kernel/pid_max) + 1))
for name in "reposit-input-$gone-1.txt" "reposit-child-output-$gone-2.txt" "reposit-messages-$gone-3.txt"; do
  touch -d '2 hours ago' "$TMPDIR/$name"
done
touch "$TMPDIR/reposit-input-$gone-4.txt"              # too young: maybe another machine's
touch -d '2 hours ago' "$TMPDIR/reposit-input-$$-5.txt" # a process that runs
touch -d '2 hours ago' "$TMPDIR/reposit-input-6.txt" "$TMPDIR/notes-$gone-7.txt"
mkdir "$TMPDIR/reposit-lsp-$gone-8.txt.d"
"$reposit" check "$definitions" >/dev/null 2>&1 || fail "check of $definitions: exit $?"
kept=$(cd "$TMPDIR" && ls | LC_ALL=C sort | tr '\n' ' ')
expected=$(printf '%s\n' "notes-$gone-7.txt" "reposit-input-$$-5.txt" "reposit-input-$gone-4.txt" \
  "reposit-input-6.txt" "reposit-lsp-$gone-8.txt.d" | LC_ALL=C sort | tr '\n' ' ')
[ "$kept" = "$expected" ] || fail "stale files: kept '$kept', not '$expected'"

rm -rf "$scratch"
echo "$failures failures"
[ "$failures" -eq 0 ]
