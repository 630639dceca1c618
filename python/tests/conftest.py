# SPDX-License-Identifier: Apache-2.0
"""The package's tests: a repository opened on the test model, with its message file."""

from __future__ import annotations

from pathlib import Path
from typing import Iterator

import pytest

import reposit

HERE = Path(__file__).resolve().parent


@pytest.fixture
def messages(tmp_path: Path) -> Path:
    return tmp_path / "run.messages"


@pytest.fixture
def repo(messages: Path) -> Iterator[reposit.Repository]:
    """An open repository that has read model.def."""
    with reposit.Repository(messages) as repository:
        repository.read(HERE / "model.def")
        yield repository
