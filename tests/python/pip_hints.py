# SPDX-License-Identifier: Apache-2.0
"""pip install of the package where the build tools are missing: the error says what to
install. python3 pip_hints.py PACKAGE WORK"""

import os
import shutil
import subprocess
import sys
from pathlib import Path

package, work = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
shutil.rmtree(work, ignore_errors=True)
work.mkdir(parents=True)
environment = {k: v for k, v in os.environ.items()
               if k not in ("REPOSIT_INT_LIBRARY", "PYTHONPATH")}
environment.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1")
# A plain environment: pip and setuptools of the venv's own, no wheel, nothing of the system.
subprocess.run([sys.executable, "-m", "venv", str(work / "venv")], check=True)
python = str(next(p for p in (work / "venv" / "bin" / "python",
                              work / "venv" / "Scripts" / "python.exe") if p.exists()))


def install_says(hint: str) -> None:
    run = subprocess.run([python, "-m", "pip", "install", "--no-build-isolation", str(package)],
                         cwd=work, env=environment, capture_output=True, text=True)
    assert run.returncode != 0, run.stdout
    assert hint in run.stdout + run.stderr, run.stdout + run.stderr


has_bdist_wheel = subprocess.run(
    [python, "-c", "import importlib.util as u, sys; sys.exit(not (u.find_spec('wheel') or "
     "u.find_spec('setuptools.command.bdist_wheel')))"]).returncode == 0
if not has_bdist_wheel:
    install_says("apt-get install python3-wheel")
subprocess.run([python, "-m", "pip", "uninstall", "-q", "-y", "setuptools"], check=True,
               env=environment)
install_says("apt-get install python3-setuptools python3-wheel")
print("the install says what to install")
