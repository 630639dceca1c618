#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Seed corpora of the fuzz harnesses: every definition file of the tests as one input of the
# reader harness, and each reader case directly followed by every other as two files.
# Usage: fuzz/seed_corpus.sh <output directory>   (creates <output>/reader)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$1/reader"
mkdir -p "$out"
mapfile -t files < <(cd "$root" && find tests -name '*.def' | sort)
for f in "${files[@]}"; do
  cp "$root/$f" "$out/$(echo "$f" | tr '/' '_')"
done
cases=("$root"/tests/reader/cases/*.def)
for first in "${cases[@]}"; do
  for second in "${cases[@]}"; do
    [[ $first == "$second" ]] && continue
    { cat "$first"; printf '%%%%%%%%\n'; cat "$second"; } \
      >"$out/pair_$(basename "$first" .def)_$(basename "$second" .def)"
  done
done
