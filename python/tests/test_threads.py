# SPDX-License-Identifier: Apache-2.0
"""Python threads at once on instances of their own, and on one shared under the lock."""

from __future__ import annotations

import threading

import numpy as np
import pytest

import reposit

ROUNDS = 300


def run_together(*workers) -> None:
    """Runs each worker in a thread of its own, started together; re-raises a failure."""
    failures: list[BaseException] = []
    start = threading.Barrier(len(workers))

    def guarded(worker) -> None:
        try:
            start.wait()
            worker()
        except BaseException as failure:  # handed to the main thread
            failures.append(failure)

    threads = [threading.Thread(target=guarded, args=(w,)) for w in workers]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if failures:
        raise failures[0]


def test_two_threads_on_instances_of_their_own(repo: reposit.Repository) -> None:
    def rounds(name: str, seed: int) -> None:
        values = np.random.default_rng(seed)
        for round_ in range(ROUNDS):
            root = repo.new(name, "Plant").root
            pumps = [root.allocate("Pump"), root.allocate("Pump")]
            reals = values.standard_normal(5)
            ints = np.array([round_, 1, 2, 3, 4], dtype=np.int32)
            repo.put(name, "All", ints=ints, int_counts=[1, 1], reals=reals, real_counts=[2, 2],
                     chars=[name])
            got = repo.get(name, "All")
            assert got.reals.tobytes() == reals.tobytes()
            assert got.ints.tolist() == ints.tolist() and got.strings() == [name]
            assert root.children == pumps
            assert pumps[1].attributes["curve"].tolist() == reals[3:].tolist()
            with pytest.raises(reposit.NotFound) as failure:  # its own call's message
                repo.delete(name + "-gone")
            assert f'"{name}-gone"' in failure.value.messages
            assert failure.value.messages.count("(rp_delete.46)") == 1
            if round_ < ROUNDS - 1:
                repo.delete(name)

    run_together(lambda: rounds("Left", 1), lambda: rounds("Right", 2))
    assert sorted(i.name for i in repo.instances) == ["Left", "North", "Right"]
    assert repo.find("Left").root.attributes["units"] == ROUNDS - 1


@pytest.mark.filterwarnings("ignore::reposit.RepositWarning")  # the count alone
def test_a_shared_instance_updated_under_the_lock(repo: reposit.Repository) -> None:
    repo.new("Shared", "Plant")

    def count_up() -> None:
        for _ in range(ROUNDS):
            with repo.lock():  # the get and the put of one increment run as one
                units = int(repo.get("Shared", "All").ints[0])
                repo.put("Shared", "All", ints=[units % reposit.MISSING_INT + 1])

    run_together(count_up, count_up)
    assert repo.find("Shared").root.attributes["units"] == 2 * ROUNDS
