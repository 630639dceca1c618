# SPDX-License-Identifier: Apache-2.0
"""Runs notebook.ipynb headless with Jupyter's nbconvert, as a user's notebook runs, and checks
what its cells showed: python3 notebook_test.py NBCONVERT MODEL WORK"""

import json
import os
import shutil
import subprocess
import sys
from pathlib import Path

nbconvert, model, work = sys.argv[1], Path(sys.argv[2]).resolve(), Path(sys.argv[3])
notebook = Path(__file__).resolve().parent / "notebook.ipynb"
shutil.rmtree(work, ignore_errors=True)
work.mkdir(parents=True)
shutil.copyfile(notebook, work / notebook.name)
# Jupyter's own files go to the work folder, not to the home of whoever runs the tests.
environment = dict(os.environ, REPOSIT_NOTEBOOK_MODEL=str(model), HOME=str(work),
                   JUPYTER_RUNTIME_DIR=str(work / "runtime"),
                   JUPYTER_CONFIG_DIR=str(work / "config"),
                   JUPYTER_DATA_DIR=str(work / "data"), IPYTHONDIR=str(work / "ipython"),
                   PYDEVD_DISABLE_FILE_VALIDATION="1")
try:
    subprocess.run([nbconvert, "--to", "notebook", "--execute", "--output", "executed.ipynb",
                    "--ExecutePreprocessor.timeout=120", notebook.name],
                   cwd=work, env=environment, check=True)
except FileNotFoundError:
    sys.exit(f"{nbconvert} not found: install Debian's jupyter-nbconvert and python3-ipykernel")
cells = json.loads((work / "executed.ipynb").read_text(encoding="utf-8"))["cells"]


def shown(cell: dict, kind: str) -> str:
    """What a cell showed: its result as `kind` ("text/plain", "text/html") or its print."""
    for output in cell["outputs"]:
        if output["output_type"] == "execute_result" and kind in output["data"]:
            return "".join(output["data"][kind])
        if output["output_type"] == "stream" and kind == "stdout":
            return "".join(output["text"])
    return ""


opened, opened_again, open_now, instance, error = cells[1:6]
assert opened["source"] == opened_again["source"]
assert shown(opened, "text/plain") == shown(opened_again, "text/plain") == "['North', 'South']"
assert shown(open_now, "text/plain") == "1", shown(open_now, "text/plain")
html = shown(instance, "text/html")
assert html.startswith('<div class="reposit"><b>Instance</b> South') and "Pump" in html, html
assert shown(error, "stdout") == "2 RP_NEW_INSTANCE_EXISTS\n", shown(error, "stdout")
assert 'Instance "South" already exists.' in (work / "notebook.messages").read_text()
print("the notebook ran as its user would see it")
