# SPDX-License-Identifier: Apache-2.0
"""The package's version: the project's, as CMakeLists.txt states it. An installed package
carries it written out; from the source tree it is read from the project file."""

from __future__ import annotations

import re
from pathlib import Path


def project_version(project_dir: Path) -> str:
    """The VERSION of ``project(reposit_int ...)`` in the project's CMakeLists.txt."""
    text = (project_dir / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"project\(\s*reposit_int\s+VERSION\s+([0-9][0-9.]*)", text)
    if not match:
        raise RuntimeError(f"no project version in {project_dir / 'CMakeLists.txt'}")
    return match.group(1)


try:
    __version__ = project_version(Path(__file__).resolve().parents[2])
except (OSError, RuntimeError):
    __version__ = "0+unknown"
