# SPDX-License-Identifier: Apache-2.0
"""The Python examples of docs/python.md and the README, each run as a program in a folder of
its own that holds the project's examples/engine.def and, as a clone does once built, a
build/ folder (where the README's program writes)."""

from __future__ import annotations

import re
import shutil
from pathlib import Path

import pytest

PROJECT = Path(__file__).resolve().parents[2]
PAGES = [PROJECT / "docs" / "python.md", PROJECT / "README.md"]
BLOCKS = [(page.name, block) for page in PAGES
          for block in re.findall(r"```python\n(.*?)```", page.read_text(encoding="utf-8"), re.S)]


def test_every_page_has_examples() -> None:
    assert {page for page, _ in BLOCKS} == {page.name for page in PAGES}


@pytest.mark.parametrize("page, block", BLOCKS,
                         ids=[f"{page}-{n + 1}" for n, (page, _) in enumerate(BLOCKS)])
def test_example(page: str, block: str, tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    (tmp_path / "examples").mkdir()
    (tmp_path / "build").mkdir()
    shutil.copyfile(PROJECT / "examples" / "engine.def", tmp_path / "examples" / "engine.def")
    monkeypatch.chdir(tmp_path)
    exec(compile(block, f"{page} example", "exec"), {"__name__": "__main__"})
