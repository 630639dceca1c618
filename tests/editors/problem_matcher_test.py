# SPDX-License-Identifier: Apache-2.0
"""The VS Code extension's problem matcher reads what reposit check --format=gnu prints:
    problem_matcher_test.py REPOSIT PACKAGE_JSON DEFINITION_FILE
Every error and warning line gives its file, line, column, severity and message; notes are
left to the lines they follow."""
import json
import re
import subprocess
import sys

program, package, definition = sys.argv[1:4]
matcher = json.load(open(package))["contributes"]["problemMatchers"][0]["pattern"]
pattern = re.compile(matcher["regexp"])
output = subprocess.run([program, "check", "--format=gnu", definition], capture_output=True,
                        text=True).stdout
lines = output.splitlines()
assert lines, "the checker printed nothing"
for line in lines:
    found = pattern.match(line)
    level = line.split(": ")[1] if ": " in line else ""
    if level == "note":
        assert found is None, line
        continue
    assert found, line
    path, row, column, severity, message = (found.group(matcher[k]) for k in
                                            ("file", "line", "column", "severity", "message"))
    assert path == definition and int(row) > 0 and int(column) > 0, line
    assert severity in ("error", "warning") and message and not message.endswith("]"), line
codes = [pattern.match(l).group(matcher["code"]) for l in lines if pattern.match(l)]
assert "rp_read.11" in codes, codes
