# SPDX-License-Identifier: Apache-2.0
"""Storing and retrieving through an access: exact values, conversions, sizes, refusals."""

from __future__ import annotations

import resource
import sys
import warnings

import numpy as np
import pytest

import reposit


@pytest.fixture
def south(repo: reposit.Repository) -> reposit.Instance:
    """An instance of Plant with two pumps."""
    south = repo.new("South", "Plant")
    south.root.allocate("Pump")
    south.root.allocate("Pump")
    return south


@pytest.mark.filterwarnings("ignore::reposit.RepositWarning")  # the reals alone
def test_reals_round_trip_exactly(repo: reposit.Repository, south: reposit.Instance) -> None:
    reals = np.array([np.pi, -0.0, 5e-324, np.finfo(np.float64).max, 1 / 3, -1e-300, 2.0 ** 60,
                      0.1, np.nextafter(1.0, 2.0)])
    repo.put("South", "All", reals=reals, real_counts=[3, 5])
    got = repo.get("South", "All")
    assert got.reals.dtype == np.float64
    assert got.reals.tobytes() == reals.tobytes()  # bit for bit, the sign of -0.0 too
    np.testing.assert_array_equal(got.real_counts, [3, 5])


def test_get_gives_all_six_arrays(repo: reposit.Repository, south: reposit.Instance) -> None:
    repo.put("South", "All", ints=[5, 1, 10, 11, 2, 20], int_counts=[2, 1],
             reals=[0.5, 1.0, 2.0, 3.0], real_counts=[1, 2], chars=["alpha"])
    got = repo.get("South", "All")
    expected = {"ints": [5, 1, 10, 11, 2, 20], "int_counts": [2, 1], "reals": [0.5, 1.0, 2.0, 3.0],
                "real_counts": [1, 2], "chars": list(b"alpha"), "char_counts": [5]}
    for field, values in expected.items():
        np.testing.assert_array_equal(getattr(got, field), values, err_msg=field)
    assert got.ints.dtype == np.int32 and got.chars.dtype == np.uint8
    assert got.strings() == ["alpha"]
    assert repo.size("South", "All") == reposit.Sizes(6, 2, 4, 2, 5, 1)


def test_unset_values_come_back_as_the_markers(repo: reposit.Repository,
                                               south: reposit.Instance) -> None:
    got = repo.get("South", "All")
    assert got.ints.tolist() == [reposit.MISSING_INT] * 3
    assert got.reals.tolist() == [reposit.MISSING_REAL]
    assert got.strings() == [""]


# The forms each array may take; int32 and float64 arrays go as they are.
@pytest.mark.parametrize("ints, reals", [
    ([7, 1], [2.5]),
    (np.array([7, 1], dtype=np.int32), np.array([2.5])),
    (np.array([7, 1], dtype=np.int64), np.array([2.5], dtype=np.float32)),
    (np.array([[7], [1]], dtype=np.uint8), (2.5,)),
    (range(7, 0, -6), np.array([2.5])[::-1]),
], ids=["lists", "native", "widened", "two-dimensional", "range-and-view"])
@pytest.mark.filterwarnings("ignore::reposit.RepositWarning")  # the root's values alone
def test_sequences_and_arrays(repo: reposit.Repository, south: reposit.Instance, ints,
                              reals) -> None:
    repo.put("South", "All", ints=ints, reals=reals)
    assert south.root.attributes["units"] == 7
    assert south.root.attributes["scale"] == 2.5
    assert south.root.children[0].attributes["mode"] == 1


@pytest.mark.parametrize("arguments, error", [
    ({"ints": [2 ** 31]}, OverflowError),
    ({"ints": np.array([-2 ** 31 - 1])}, OverflowError),
    ({"ints": [1.5]}, TypeError),
    ({"reals": ["x"]}, TypeError),
    ({"chars": np.array([1, 2], dtype=np.int32)}, TypeError),
], ids=["too-large", "too-small", "float-as-int", "text-as-real", "wide-chars"])
def test_values_that_do_not_convert(repo: reposit.Repository, south: reposit.Instance,
                                    arguments, error) -> None:
    with pytest.raises(error):
        repo.put("South", "All", **arguments)
    assert south.root.attributes["units"] is None  # nothing was stored


@pytest.mark.parametrize("instance, access, kind, status, named", [
    ("West", "All", reposit.NotFound, 1, '"West"'),
    ("South", "Pipes", reposit.NotFound, 2, '"Pipes"'),
    ("South", "Levels", reposit.Error, 3, '"Levels"'),
], ids=["no-instance", "no-access", "other-template"])
# get asks rp_getsize first, and reports its refusal.
@pytest.mark.parametrize("operation, routine", [("put", "rp_putdata"), ("get", "rp_getsize"),
                                               ("size", "rp_getsize")], ids=["put", "get", "size"])
def test_refused_transfers(repo: reposit.Repository, south: reposit.Instance, operation,
                           routine, instance, access, kind, status, named) -> None:
    call = {"put": lambda: repo.put(instance, access, reals=[1.0]),
            "get": lambda: repo.get(instance, access),
            "size": lambda: repo.size(instance, access)}[operation]
    with pytest.raises(kind) as failure:
        call()
    assert type(failure.value) is kind and failure.value.status == status
    assert named in failure.value.messages and f"({routine}." in failure.value.messages


@pytest.mark.skipif(sys.platform == "win32", reason="no address space limit")
def test_out_of_memory_is_its_own_error(repo: reposit.Repository,
                                        south: reposit.Instance) -> None:
    # A String asked to be 1.5 GB long needs a buffer the limited heap cannot give.
    soft, hard = resource.getrlimit(resource.RLIMIT_AS)
    with open("/proc/self/statm") as statm:
        in_use = int(statm.read().split()[0]) * resource.getpagesize()
    resource.setrlimit(resource.RLIMIT_AS, (in_use + 512 * 2 ** 20, hard))
    try:
        with pytest.raises(reposit.OutOfMemory) as failure:
            repo.put("South", "All", chars="x", char_counts=[1_500_000_000], ints=[4])
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
    assert failure.value.status == reposit.STATUS_NO_MEMORY
    assert isinstance(failure.value, MemoryError)
    assert south.root.attributes["units"] == 4  # the rest was stored


# put knows what the access takes, which rp_putdata does not check: an array of another length
# warns, and the values are stored as the library stores them.
@pytest.mark.parametrize("reals, warned, first_curve", [
    ([1.0], "reals has 1 where the access takes 6", [1.0, reposit.MISSING_REAL, reposit.MISSING_REAL]),
    (list(range(8)), "reals has 8 where the access takes 6", [0.0, 1.0, 2.0]),
    (list(range(6)), None, [0.0, 1.0, 2.0]),
], ids=["short", "long", "exact"])
def test_a_put_of_another_length_warns(repo: reposit.Repository, south: reposit.Instance,
                                       reals, warned, first_curve) -> None:
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        repo.put(south, "Curves", reals=reals, real_counts=[3, 3])
    assert [str(w.message) for w in caught] == (
        [f"put 'South' through 'Curves': {warned}"] if warned else [])
    assert all(w.category is reposit.RepositWarning for w in caught)
    assert south.root.children[0].attributes["curve"].tolist() == first_curve


def test_a_put_without_counts_for_its_arrays_warns(repo: reposit.Repository,
                                                   south: reposit.Instance) -> None:
    with pytest.warns(reposit.RepositWarning, match="real_counts has 0 where the access takes 2"):
        repo.put(south, "Curves", reals=[1.0, 2.0])
