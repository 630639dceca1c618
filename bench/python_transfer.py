# SPDX-License-Identifier: Apache-2.0
"""Python put and get through an access over N objects, and the allocation of N objects in
one call, against the same calls looped in C, in one process on one library.

    python3 python_transfer.py HELPER [--objects N] [--repeats R]

HELPER is the rp_bench_python helper library the build makes; the package is found on
PYTHONPATH and the library through REPOSIT_INT_LIBRARY, as the bench-python target sets them.
"""

from __future__ import annotations

import argparse
import ctypes
import tempfile
import time
from pathlib import Path

import numpy as np

import reposit

# The access selects the whole template: both are this tree.
TREE = """\
  Object Root
    Object Item
      Integer count
      Real    weight
    EndObject
  EndObject
"""
MODEL = f"Template Model\n{TREE}EndTemplate\nAccess Values\n{TREE}EndAccess\n"


ROUNDS = 5


def per_call(call, repeats: int) -> float:
    start = time.perf_counter()
    for _ in range(repeats):
        call()
    return (time.perf_counter() - start) / repeats


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("helper", type=Path)
    parser.add_argument("--objects", type=int, default=100_000)
    parser.add_argument("--repeats", type=int, default=20)
    arguments = parser.parse_args()
    n, repeats = arguments.objects, arguments.repeats

    helper = ctypes.CDLL(str(arguments.helper.resolve()))
    helper.rp_bench_put.restype = helper.rp_bench_get.restype = ctypes.c_double
    helper.rp_bench_put.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p,
                                    ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    helper.rp_bench_get.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int]
    helper.rp_bench_allocate.restype = ctypes.c_double
    helper.rp_bench_allocate.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_void_p,
                                         ctypes.c_int]

    with tempfile.TemporaryDirectory() as scratch:
        model = Path(scratch) / "model.def"
        model.write_text(MODEL)
        with reposit.Repository(Path(scratch) / "bench.messages") as repo:
            repo.read(model)
            repo.new("I", "Model").root.allocate("Item", count=n)
            ints = np.arange(n, dtype=np.int32)
            reals = np.linspace(0.0, 1.0, n)
            # The best of several rounds, the two sides taking turns, so that a busy moment
            # of the machine weighs on neither.
            timings: dict[str, list[float]] = {"python put": [], "c put": [], "python get": [],
                                               "c get": []}
            for _ in range(ROUNDS):
                timings["python put"].append(per_call(
                    lambda: repo.put("I", "Values", ints=ints, reals=reals), repeats))
                timings["c put"].append(helper.rp_bench_put(
                    b"I", b"Values", ints.ctypes.data, n, reals.ctypes.data, n, repeats))
                timings["python get"].append(per_call(lambda: repo.get("I", "Values"), repeats))
                timings["c get"].append(helper.rp_bench_get(b"I", b"Values", repeats))
            assert repo.get("I", "Values").reals.tobytes() == reals.tobytes()
            # Allocation: N Items under the root of a new instance, per object.
            timings["python allocate"], timings["c allocate"] = [], []
            for _ in range(ROUNDS):
                fresh = repo.new("A", "Model").root
                start = time.perf_counter()
                made = fresh.allocate("Item", count=n)
                timings["python allocate"].append((time.perf_counter() - start) / n)
                assert len(made) == n
                del made
                repo.delete("A")
                fresh = repo.new("A", "Model").root
                timings["c allocate"].append(
                    helper.rp_bench_allocate(b"A", b"Item", fresh.handle, n))
                repo.delete("A")
            best = {name: min(values) for name, values in timings.items()}

    print(f"{n} objects, best of {ROUNDS} rounds ({repeats} calls a round for put and get):")
    print("| Operation | Python | C | Python / C |")
    print("|---|---|---|---|")
    for name, unit, scale in (("put", "ms", 1e3), ("get", "ms", 1e3),
                              ("allocate", "us per object", 1e6)):
        python, c = best[f"python {name}"], best[f"c {name}"]
        print(f"| {name} | {python * scale:.3f} {unit} | {c * scale:.3f} {unit} | "
              f"{python / c:.2f} |")


if __name__ == "__main__":
    main()
