# SPDX-License-Identifier: Apache-2.0
"""The examples of docs/python.md, each run as a program in a folder of its own that holds
the project's examples/engine.def."""

from __future__ import annotations

import re
import shutil
from pathlib import Path

import pytest

PROJECT = Path(__file__).resolve().parents[2]
PAGE = PROJECT / "docs" / "python.md"
BLOCKS = re.findall(r"```python\n(.*?)```", PAGE.read_text(encoding="utf-8"), re.S)


def test_the_page_has_examples() -> None:
    assert len(BLOCKS) >= 4


@pytest.mark.parametrize("block", BLOCKS, ids=[f"example{n + 1}" for n in range(len(BLOCKS))])
def test_example(block: str, tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    (tmp_path / "examples").mkdir()
    shutil.copyfile(PROJECT / "examples" / "engine.def", tmp_path / "examples" / "engine.def")
    monkeypatch.chdir(tmp_path)
    exec(compile(block, f"{PAGE.name} example", "exec"), {"__name__": "__main__"})
