# SPDX-License-Identifier: Apache-2.0
"""Opening and closing: several repositories at once, again after a close, nothing after it,
and nothing kept by cycles of them."""

from __future__ import annotations

import _ctypes
import ctypes
import os
import sys
import tempfile
from pathlib import Path

import pytest

import reposit

HERE = Path(__file__).resolve().parent


def test_two_repositories_open_at_once_each_with_its_own_state(tmp_path: Path) -> None:
    with reposit.Repository(tmp_path / "first.messages") as first:
        first.read(HERE / "model.def")
        first.new("South", "Plant")
        with reposit.Repository(tmp_path / "second.messages") as second:
            assert second.instances == []
            second.read(HERE / "model.def")
            second.new("East", "Plant")
            with pytest.raises(reposit.NotFound):
                second.delete("South")
            assert [i.name for i in first.instances] == ["North", "South"]
            assert [i.name for i in second.instances] == ["North", "East"]
            with pytest.raises(ValueError, match="another repository"):
                second.delete(first.find("South"))
        first.delete("South")  # the first goes on after the second closed
    assert '"South"' in (tmp_path / "second.messages").read_text()
    assert (tmp_path / "first.messages").read_text() == ""


def test_an_open_repository_opened_again_is_refused(messages: Path) -> None:
    with reposit.Repository(messages) as repo:
        with pytest.raises(reposit.Error, match="open already"):
            repo.open()
        assert repo.templates == []


def mapped_copies() -> int:
    """How many private copies of the library this process has loaded."""
    with open("/proc/self/maps") as maps:
        return len({line.split(None, 5)[-1] for line in maps if "/reposit-" in line})


# What a notebook cell that opens a repository does when it runs again: the repository it
# opened before is dropped, closes, and gives its copy of the library back.
@pytest.mark.skipif(not os.path.exists("/proc/self/maps"), reason="no /proc")
def test_a_repository_dropped_while_open_closes_and_gives_its_copy_back(tmp_path: Path) -> None:
    before = mapped_copies()
    for run in range(3):
        repo = reposit.Repository(tmp_path / f"cell{run}.messages").open()
        repo.read(HERE / "model.def")
        with pytest.raises(reposit.NotFound):
            repo.delete("West")
        assert mapped_copies() <= before + 1  # the one of the repository just opened
    del repo
    assert mapped_copies() == before
    for run in range(3):  # each closed, its message file complete
        assert '"West"' in (tmp_path / f"cell{run}.messages").read_text()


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


def process_figures() -> tuple[int, int, int]:
    """Open files, memory mappings and resident bytes of this process."""
    with open("/proc/self/statm") as statm:
        resident = int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
    with open("/proc/self/maps") as maps:
        mappings = sum(1 for _ in maps)
    return len(os.listdir("/proc/self/fd")), mappings, resident


# Each cycle loads a private copy of the library (some 2 MB mapped) and gives it back: after
# a warm-up, cycles add no open file, at most MAPPINGS_BOUND mappings (the allocator's own) and
# RESIDENT_BOUND bytes in all (a copy kept would add some 150 kB and 5 mappings each).
# REPOSIT_TEST_CYCLES runs more.
CYCLES = int(os.environ.get("REPOSIT_TEST_CYCLES", "200"))
MAPPINGS_BOUND = 4
RESIDENT_BOUND = 1 << 20


@pytest.mark.skipif(not os.path.exists("/proc/self/statm"), reason="no /proc")
def test_open_close_cycles_keep_nothing(tmp_path: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.setattr(tempfile, "tempdir", str(tmp_path))

    def cycle() -> None:
        with reposit.Repository(tmp_path / "cycle.messages") as repo:
            repo.read(HERE / "model.def")
            south = repo.new("South", "Plant")
            south.root.allocate("Pump")
            repo.put(south, "All", ints=[1, 2, 3], int_counts=[1], reals=[0.5, 1.5],
                     real_counts=[1], chars=["south"])
            assert repo.get(south, "All").strings() == ["south"]

    for _ in range(20):
        cycle()
    files, mappings, resident = process_figures()
    for _ in range(CYCLES):
        cycle()
    after = process_figures()
    print(f"{CYCLES} cycles: open files {after[0] - files:+}, mappings {after[1] - mappings:+}, "
          f"resident {after[2] - resident:+} bytes")
    assert after[0] == files and after[1] - mappings <= MAPPINGS_BOUND
    assert after[2] - resident <= RESIDENT_BOUND
    assert list(tmp_path.glob("reposit-*")) == []  # every copy's folder went with it


# A copy that cannot be loaded leaves no temporary folder behind.
@pytest.mark.parametrize("library", ["text", "other-library"])
def test_a_copy_that_fails_to_load_leaves_nothing(library: str, tmp_path: Path,
                                                  monkeypatch: pytest.MonkeyPatch) -> None:
    with reposit.Repository(tmp_path / "first.messages"):
        pass  # the next repository runs on a copy
    if library == "text":
        path = tmp_path / "libreposit_int.so"
        path.write_text("not a library\n")
        failure: type[Exception] = OSError
    else:
        path = Path(getattr(_ctypes, "__file__", ""))
        if not path.is_file():
            pytest.skip("ctypes is built into this Python")
        failure = RuntimeError  # loads, but has no entry point of ours
    scratch = tmp_path / "scratch"
    scratch.mkdir()
    monkeypatch.setattr(tempfile, "tempdir", str(scratch))
    monkeypatch.setenv(reposit.LIBRARY_VARIABLE, str(path))
    with pytest.raises(failure):
        reposit.Repository(tmp_path / "second.messages").open()
    assert list(scratch.iterdir()) == []


# A copy given back returns what the process has few of: more cycles than a process has
# thread-specific keys (1,024 on Linux) leave a key for everyone else.
@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="the C library's keys")
def test_cycles_leave_the_process_its_thread_keys(tmp_path: Path) -> None:
    libc = ctypes.CDLL(None)
    for _ in range(1100):
        with reposit.Repository(tmp_path / "cycle.messages") as repo:
            with repo.lock():  # a lock held across calls: the copy's thread-exit hook
                repo.templates
    key = ctypes.c_uint()
    assert libc.pthread_key_create(ctypes.byref(key), None) == 0, "no thread key left"
    libc.pthread_key_delete(key)
