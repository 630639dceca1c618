# SPDX-License-Identifier: Apache-2.0
"""Reading, the definitions, instances and their objects, and the errors of each."""

from __future__ import annotations

import warnings
from pathlib import Path

import numpy as np
import pytest

import reposit

HERE = Path(__file__).resolve().parent


def test_definitions_with_their_roots_and_templates(repo: reposit.Repository) -> None:
    listed = {kind: [(d.name, d.template, d.root.name) for d in definitions]
              for kind, definitions in (("templates", repo.templates),
                                        ("accesses", repo.accesses),
                                        ("instances", repo.instances))}
    assert listed == {
        "templates": [("Plant", None, "Plant"), ("Tank", None, "Tank")],
        "accesses": [("All", "Plant", "Plant"), ("Curves", "Plant", "Plant"),
                     ("Levels", "Tank", "Tank")],
        "instances": [("North", "Plant", "Plant")],
    }
    template = repo.templates[0].root
    assert [c.name for c in template.children] == ["Pump"]
    assert template.children[0].attribute_types() == {
        "mode": "Enum", "stages": "Intarray", "curve": "Realarray"}
    assert template.attributes == {"title": None, "units": None, "scale": None}


def test_read_from_a_directory_variable(messages: Path, monkeypatch: pytest.MonkeyPatch) -> None:
    monkeypatch.setenv("PY_TEST_MODELS", str(HERE))
    with reposit.Repository(messages) as repo:
        repo.read("model.def", directory_variable="PY_TEST_MODELS")
        assert repo.find("north").name == "North"


def test_a_file_with_reported_lines_warns_and_keeps_the_rest(repo: reposit.Repository) -> None:
    with pytest.warns(reposit.RepositWarning, match=r"rp_read\.") as caught:
        repo.read(HERE / "warned.def")
    assert "warned.def" in str(caught[0].message)
    assert [t.name for t in repo.templates][:2] == ["Plant", "Tank"]
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        repo.read(HERE / "warned.def")  # read once: nothing more to say


def test_a_missing_file(repo: reposit.Repository, tmp_path: Path) -> None:
    with pytest.raises(reposit.Error) as failure:
        repo.read(tmp_path / "absent.def")
    assert failure.value.status == 1
    assert "absent.def" in failure.value.messages


def test_new_find_delete(repo: reposit.Repository) -> None:
    south = repo.new("South", "Plant")
    assert (south.name, south.template, south.root.name) == ("South", "Plant", "Plant")
    assert repo.find("SOUTH") == south
    assert [i.name for i in repo.instances] == ["North", "South"]
    repo.delete(south)
    with pytest.raises(reposit.NotFound, match="South"):
        repo.find("South")


# Each failure: its exception, status, and the object or file named in its message.
@pytest.mark.parametrize("call, kind, status, named", [
    (lambda r: r.new("North", "Plant"), reposit.Error, 2, '"North"'),
    (lambda r: r.new("West", "Pipe"), reposit.NotFound, 1, '"Pipe"'),
    (lambda r: r.delete("West"), reposit.NotFound, 1, '"West"'),
    (lambda r: r.find("North").root.allocate("Valve"), reposit.NotFound, 3, '"Valve"'),
    (lambda r: r.find("North").root.allocate("Plant"), reposit.Error, 4, '"Plant"'),
    (lambda r: r.query("West", "Pump"), reposit.NotFound, None, "West"),
    (lambda r: r.query("North", "Tank"), reposit.NotFound, 3, '"Tank"'),
    (lambda r: r.dump(Path("/nonexistent/dir/x.dump")), reposit.Error, 1, "x.dump"),
], ids=["exists", "no-template", "no-instance", "no-kind", "root-kind", "query-instance",
        "query-kind", "dump"])
def test_failures(repo: reposit.Repository, call, kind, status, named) -> None:
    with pytest.raises(kind) as failure:
        call(repo)
    assert type(failure.value) is kind
    assert failure.value.status == status
    assert named in str(failure.value)


def test_allocate_children_and_query(repo: reposit.Repository) -> None:
    root = repo.new("South", "Plant").root
    pumps = [root.allocate("pump") for _ in range(3)]
    assert root.children == pumps
    assert [p.name for p in pumps] == ["Pump"] * 3
    assert repo.query("South", "Pump") == pumps
    assert repo.query("South", "Pump", parent=root) == pumps
    assert repo.query("North", "Pump") == repo.find("North").root.children
    with pytest.raises(reposit.Error) as failure:  # a parent of another instance
        repo.query("North", "Pump", parent=root)
    assert failure.value.status == 2


def test_many_children_and_a_large_query(repo: reposit.Repository) -> None:
    root = repo.new("South", "Plant").root
    for _ in range(300):
        root.allocate("Pump")
    assert len(root.children) == 300
    assert len(repo.query("South", "Pump")) == 300


@pytest.mark.filterwarnings("ignore::reposit.RepositWarning")  # arrays emptied, reals left
def test_attributes_of_every_type(repo: reposit.Repository) -> None:
    root = repo.new("South", "Plant").root
    pump = root.allocate("Pump")
    assert root.attributes == {"title": None, "units": None, "scale": None}
    repo.put("South", "All", ints=[12, 3, 7, 8], int_counts=[2], reals=[0.25, 1.5, -2.0],
             real_counts=[2], chars="Ünit", char_counts=[5])
    assert root.attributes == {"title": "Ünit", "units": 12, "scale": 0.25}
    values = pump.attributes
    assert values["mode"] == 3 and isinstance(values["mode"], int)
    np.testing.assert_array_equal(values["stages"], np.array([7, 8], dtype=np.int32))
    assert values["stages"].dtype == np.int32 and values["curve"].dtype == np.float64
    np.testing.assert_array_equal(values["curve"], [1.5, -2.0])
    values["curve"][0] = 99.0  # a copy: the repository keeps its own
    assert pump.attributes["curve"][0] == 1.5
    repo.put("South", "All", ints=[0, 0, 0], int_counts=[0], real_counts=[0], chars="",
             char_counts=[0])
    assert pump.attributes["stages"] is None and root.attributes["title"] is None


def test_objects_of_a_deleted_instance_raise(repo: reposit.Repository) -> None:
    south = repo.new("South", "Plant")
    pump = south.root.allocate("Pump")
    repo.delete("South")
    for call in (lambda: pump.name, lambda: pump.children, lambda: pump.attributes,
                 lambda: pump.allocate("Pump"), lambda: south.root):
        with pytest.raises(reposit.NotFound):
            call()
    assert repr(pump) == "<Object ? of instance 'South'>"


def test_notebook_views(repo: reposit.Repository) -> None:
    north = repo.find("North")
    pump = north.root.children[0]
    repo.put("North", "All", ints=[4, 2], chars=["<north>"])
    assert repr(north) == "<Instance 'North'>"
    assert repr(pump) == "<Object Pump of instance 'North'>"
    page = north._repr_html_()
    assert page.count("<details") == 2
    assert "Pump[1]" in page and "&quot;&lt;north&gt;&quot;" in page
    assert "<td>Enum</td><td>mode</td><td>2</td>" in page
    assert "<td>Real</td><td>scale</td><td>Missing</td>" not in page  # not in North
    assert "<td>String</td><td>title</td>" in repo.templates[0]._repr_html_()


# More than the first call's room: a name of 300 characters, 40 attributes of 40 characters.
def test_whatever_does_not_fit_the_first_call(repo: reposit.Repository, tmp_path: Path) -> None:
    long_name = "N" * 300
    repo.new(long_name, "Plant")
    assert repo.find(long_name.lower()).name == long_name
    assert [i.name for i in repo.instances] == ["North", long_name]
    names = [f"a{n:02}_" + "x" * 36 for n in range(40)]
    (tmp_path / "wide.def").write_text(
        "Template Wide\n  Object Wide\n" + "".join(f"    Integer {a}\n" for a in names)
        + "  EndObject\nEndTemplate\n")
    repo.read(tmp_path / "wide.def")
    wide = repo.new("W", "Wide").root
    assert list(wide.attributes) == names
    assert set(wide.attribute_types().values()) == {"Integer"}


def test_the_packages_own_objects_stand_for_their_names(repo: reposit.Repository,
                                                        tmp_path: Path) -> None:
    plant, all_values = repo.templates[0], repo.accesses[0]
    south = repo.new("South", plant)
    pump = south.root.allocate("Pump")
    repo.put(south, all_values, ints=[3, 1, 7], int_counts=[1], reals=[0.5, 2.5],
             real_counts=[1], chars=["south"])
    assert repo.get(south, all_values).ints.tolist() == [3, 1, 7]
    assert repo.size(south, all_values) == reposit.Sizes(3, 1, 2, 1, 5, 1)
    assert repo.query(south, "Pump") == repo.query(south, "Pump", parent=south.root) == [pump]
    assert repo.find(south) == south and pump.attributes["curve"].tolist() == [2.5]
    repo.delete(south)
    assert [i.name for i in repo.instances] == ["North"]
    with pytest.raises(TypeError, match="instance"):  # an access is no instance
        repo.get(all_values, all_values)


# A NUL would end a name or path early, and only text and bytes are names.
@pytest.mark.parametrize("call, error", [
    (lambda r: r.new("A\0B", "Plant"), ValueError),
    (lambda r: r.new("A", "Plant\0"), ValueError),
    (lambda r: r.delete("North\0q"), ValueError),
    (lambda r: r.find(b"North\0"), ValueError),
    (lambda r: r.find("North").root.allocate("Pump\0"), ValueError),
    (lambda r: r.query("North", "Pump\0"), ValueError),
    (lambda r: r.put("North\0", "All", ints=[1]), ValueError),
    (lambda r: r.get("North", "All\0"), ValueError),
    (lambda r: r.read("model.def\0.txt"), ValueError),
    (lambda r: r.read("model.def", directory_variable="HOME\0"), ValueError),
    (lambda r: r.dump("out.dump\0"), ValueError),
    (lambda r: reposit.Repository("run\0.messages"), ValueError),
    (lambda r: r.new(None, "Plant"), TypeError),
    (lambda r: r.new(7, "Plant"), TypeError),
    (lambda r: r.find(["North"]), TypeError),
    (lambda r: r.query("North", 1), TypeError),
    (lambda r: r.query("North", "Pump", parent="Plant"), TypeError),
    (lambda r: r.put("North", "All", chars=[1, 2]), TypeError),
    (lambda r: r.put("North", "All", chars=3), TypeError),
], ids=["new-instance", "new-template", "delete", "find-bytes", "allocate", "query-kind", "put",
        "get", "read-path", "read-variable", "dump", "messages", "none", "number", "list",
        "kind-number", "parent-name", "chars-numbers", "chars-number"])
def test_names_that_cannot_be_names(repo: reposit.Repository, call, error) -> None:
    with pytest.raises(error):
        call(repo)
    assert [i.name for i in repo.instances] == ["North"]
    assert repo.find("North").root.attributes["title"] is None  # nothing was stored


# The loop in C where the package has its helper, else in Python: the same objects.
@pytest.mark.parametrize("loop", ["c", "python"])
def test_many_objects_in_one_call(repo: reposit.Repository, loop: str,
                                  monkeypatch: pytest.MonkeyPatch) -> None:
    if loop == "c" and reposit._library.allocate_many() is None:
        pytest.skip("no bulk helper: set REPOSIT_INT_BULK")
    if loop == "python":
        monkeypatch.setattr(reposit._library, "allocate_many", lambda: None)
    root = repo.new("South", "Plant").root
    first = root.allocate("Pump")
    pumps = root.allocate("pump", count=500)
    assert len(pumps) == 500 and root.children == [first, *pumps]
    assert pumps == root.children[1:] and pumps[-1] == root.children[-1]
    assert [p.name for p in pumps[::100]] == ["Pump"] * 5
    assert root.allocate("Pump", count=0) == []
    for count, error in ((-1, ValueError), (2.0, ValueError), (True, ValueError)):
        with pytest.raises(error):
            root.allocate("Pump", count=count)
    with pytest.raises(reposit.NotFound) as failure:  # the first call fails: nothing made
        root.allocate("Valve", count=3)
    assert failure.value.status_name == "RP_OBJECT_NO_SUCH_KIND"
    with pytest.raises(reposit.Error):
        repo.templates[0].root.allocate("Pump", count=2)  # only instance objects grow
    assert len(root.children) == 501
