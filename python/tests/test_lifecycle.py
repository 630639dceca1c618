# SPDX-License-Identifier: Apache-2.0
"""Opening and closing: one repository at a time, again after a close, nothing after it."""

from __future__ import annotations

from pathlib import Path

import pytest

import reposit

HERE = Path(__file__).resolve().parent


def test_a_second_open_is_refused_and_the_first_stays_usable(messages: Path) -> None:
    with reposit.Repository(messages) as first:
        with pytest.raises(reposit.Error, match="already open"):
            reposit.Repository(messages.with_suffix(".other")).open()
        first.read(HERE / "model.def")
        assert [t.name for t in first.templates] == ["Plant", "Tank"]


# The library starts once per process; a repository opened after a close starts empty, reads
# the files again and writes its own message file.
def test_open_again_after_close(tmp_path: Path) -> None:
    for round_ in range(3):
        messages = tmp_path / f"round{round_}.messages"
        with reposit.Repository(messages) as repo:
            assert repo.instances == []
            repo.read(HERE / "model.def")
            repo.new("South", "Plant")
            with pytest.raises(reposit.NotFound) as failure:
                repo.delete("West")
        assert '"West"' in failure.value.messages
        assert '"West"' in messages.read_text()


def test_nothing_runs_on_a_closed_repository(messages: Path) -> None:
    with reposit.Repository(messages) as repo:
        repo.read(HERE / "model.def")
        north = repo.find("North")
        root = north.root
    assert repo.closed
    for call in (lambda: repo.find("North"), lambda: root.attributes, lambda: north.root,
                 lambda: repo.put("North", "All", ints=[1]), lambda: repo.templates):
        with pytest.raises(reposit.Error, match="closed"):
            call()
    repo.close()  # a second close does nothing


def test_a_message_file_that_cannot_be_made(tmp_path: Path) -> None:
    with pytest.raises(reposit.Error) as failure:
        reposit.Repository(tmp_path / "missing" / "run.messages").open()
    assert failure.value.status == 1
    with reposit.Repository(tmp_path / "run.messages") as repo:  # and the next one opens
        assert repo.templates == []


def test_an_explicit_library_that_is_not_there(tmp_path: Path,
                                               monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.setenv(reposit.LIBRARY_VARIABLE, str(tmp_path / "libnothing.so"))
    with pytest.raises(FileNotFoundError, match=reposit.LIBRARY_VARIABLE):
        reposit.Repository(tmp_path / "run.messages").open()
    assert reposit.library_path() == tmp_path / "libnothing.so"


def test_version_is_the_projects() -> None:
    cmake = (HERE.parents[1] / "CMakeLists.txt").read_text()
    assert f"VERSION {reposit.__version__} " in cmake
