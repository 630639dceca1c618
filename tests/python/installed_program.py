# SPDX-License-Identifier: Apache-2.0
"""A user's program run with the package as pip installed it: python installed_program.py MODEL"""

import importlib.metadata
import sys
import sysconfig
import threading
from pathlib import Path

import numpy as np

import reposit

model = Path(sys.argv[1])
assert reposit.library_path().parent == Path(reposit.__file__).parent, reposit.library_path()
# Any Python 3, this platform: the package is pure Python over the library it carries.
platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
tags = [line for line in importlib.metadata.distribution("reposit").read_text("WHEEL").splitlines()
        if line.startswith("Tag:")]
assert tags == [f"Tag: py3-none-{platform}"], tags
assert reposit._library.allocate_many() is not None  # the bulk helper was built and bundled

with reposit.Repository("first.messages") as repo:
    repo.read(model)
    south = repo.new("South", "Plant")
    pump = south.root.allocate("Pump")
    bulk = repo.new("Bulk", "Plant").root
    assert len(bulk.allocate("Pump", count=3)) == 3 and len(bulk.children) == 3
    reals = np.array([np.pi, 1 / 3, -2.5e-300])
    repo.put("South", "All", ints=[4, 2, 7], int_counts=[1], reals=reals, real_counts=[2],
             chars=["south"])
    assert repo.get("South", "All").reals.tobytes() == reals.tobytes()
    assert south.root.attributes == {"title": "south", "units": 4, "scale": np.pi}
    assert pump.attributes["stages"].tolist() == [7]
    try:
        repo.new("South", "Plant")
        raise AssertionError("a second South was made")
    except reposit.Error as error:
        assert error.status == 2 and '"South"' in error.messages

    failures = []

    def rounds(name: str) -> None:
        try:
            for round_ in range(200):
                repo.new(name, "Plant").root.allocate("Pump")
                repo.put(name, "All", ints=[round_], reals=[float(round_)])
                assert repo.get(name, "All").ints[0] == round_
                repo.delete(name)
        except Exception as failure:  # reported by the main thread
            failures.append(failure)

    threads = [threading.Thread(target=rounds, args=(f"T{n}",)) for n in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures, failures
    repo.delete("South")
    try:
        repo.find("South")
        raise AssertionError("South was found after its delete")
    except reposit.NotFound:
        pass
    repo.dump("first.dump")
    assert "Instance North" in Path("first.dump").read_text()

    with reposit.Repository("second.messages") as second:  # while the first is open
        second.read(model)
        assert [i.name for i in second.instances] == ["North"]

with reposit.Repository("third.messages") as repo:
    repo.read(model)
    assert [i.name for i in repo.instances] == ["North"]
print("the installed package works:", reposit.__version__)
