# SPDX-License-Identifier: Apache-2.0
"""Saving and restoring: instances come back with every value exactly; failures raise and
leave nothing made."""

from __future__ import annotations

import math
import struct
from pathlib import Path

import pytest

import reposit


def test_restore_gives_back_every_value_and_the_instances_made(
        repo: reposit.Repository, tmp_path: Path) -> None:
    east = repo.new("East", "Plant")
    east.root.allocate("Pump")
    nan = struct.unpack("<d", struct.pack("<Q", 0x7ff8000000000abc))[0]
    repo.put(east, "All", chars=[b"a\x00\n\xff"], ints=[3, 2, 7, 8],
             int_counts=[2], reals=[0.1, -0.0, nan, 1e308], real_counts=[3])
    before = repo.get(east, "All")
    path = tmp_path / "east.saved"
    repo.save(path, east)
    repo.save(tmp_path / "all.saved")
    assert path.read_bytes().startswith(b"reposit_int saved 1\n")
    repo.delete(east)

    restored = repo.restore(path)
    assert [i.name for i in restored] == ["East"]
    after = repo.get("East", "All")
    assert after.chars.tobytes() == before.chars.tobytes()
    assert after.ints.tolist() == before.ints.tolist()
    bits = [struct.pack("<d", r) for r in after.reals]
    assert bits == [struct.pack("<d", r) for r in before.reals]
    assert math.copysign(1.0, after.reals[1]) == -1.0
    assert restored[0].root.children[0].attributes["stages"].tolist() == [7, 8]


def test_failures_raise_and_restore_nothing(repo: reposit.Repository, tmp_path: Path,
                                            monkeypatch: pytest.MonkeyPatch) -> None:
    path = tmp_path / "all.saved"
    repo.save(path)  # North, from model.def
    with pytest.raises(reposit.Error) as exists:
        repo.restore(path)
    assert exists.value.status == 4 and "already exists" in exists.value.messages
    with pytest.raises(reposit.NotFound):
        repo.save(tmp_path / "x.saved", "Nobody")
    cut = tmp_path / "cut.saved"
    cut.write_bytes(path.read_bytes()[:-1])
    repo.delete("North")
    with pytest.raises(reposit.Error) as malformed:
        repo.restore(cut)
    assert malformed.value.status == 2
    assert "The file ends before its last line" in malformed.value.messages
    assert repo.instances == []
    monkeypatch.setenv("PY_SAVED", str(tmp_path))
    assert [i.name for i in repo.restore("all.saved", directory_variable="PY_SAVED")] == ["North"]
