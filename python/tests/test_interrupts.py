# SPDX-License-Identifier: Apache-2.0
"""A KeyboardInterrupt may arrive between any two instructions of Python code: none may leave
the library's lock held, or every other thread would wait for it for ever."""

from __future__ import annotations

import gc
import queue
import signal
import threading

import pytest

import reposit

INTERRUPTS = 1000
# Alarm delays from 10 us to 2 ms, so that interrupts fall at every point of the calls.
DELAYS = [10e-6 * (200 ** (n / 49)) for n in range(50)]
# Bounds a wait that only a held lock would make long; no timing is measured.
HANG = 30.0
# The alarm repeats at this interval until the interrupt is caught: one raised while the
# interpreter runs a finalizer is reported there and lost.
AGAIN = 0.05


class LockProbe:
    """A thread that takes and gives back the library's lock when asked: it answers only if
    no other thread holds the lock."""

    def __init__(self, repo: reposit.Repository) -> None:
        self._lib = repo.lib
        self._asked: queue.Queue[bool] = queue.Queue()
        self._answered: queue.Queue[None] = queue.Queue()
        threading.Thread(target=self._run, daemon=True).start()  # stuck for good if held

    def _run(self) -> None:
        while self._asked.get():
            self._lib.rp_lock()
            self._lib.rp_unlock()
            self._answered.put(None)

    def stop(self) -> None:
        self._asked.put(False)

    def lock_is_free(self) -> bool:
        self._asked.put(True)
        try:
            self._answered.get(timeout=HANG)
        except queue.Empty:
            return False
        return True


@pytest.mark.skipif(not hasattr(signal, "setitimer"), reason="no interval timer")
def test_no_interrupt_leaves_the_lock_held(repo: reposit.Repository) -> None:
    south = repo.new("South", "Plant")
    for _ in range(20):
        south.root.allocate("Pump")
    pump = south.root.children[0]
    values = {"ints": list(range(41)), "int_counts": [1] * 20, "reals": [0.5] * 21,
              "real_counts": [1] * 20, "chars": ["south"]}
    calls = [lambda: repo.put(south, "All", **values), lambda: repo.get(south, "All"),
             lambda: pump.attributes, lambda: repo.instances]
    probe = LockProbe(repo)

    def interrupt(*_: object) -> None:
        raise KeyboardInterrupt

    previous = signal.signal(signal.SIGALRM, interrupt)
    gc.collect()
    gc.disable()  # no finalizer of earlier tests' objects runs meanwhile
    try:
        for n in range(INTERRUPTS):
            try:
                signal.setitimer(signal.ITIMER_REAL, DELAYS[n % len(DELAYS)], AGAIN)
                while True:
                    for call in calls:
                        call()
            except KeyboardInterrupt:
                pass
            finally:
                signal.setitimer(signal.ITIMER_REAL, 0)
            assert probe.lock_is_free(), f"the lock was left held by interrupt {n + 1}"
    finally:
        gc.enable()
        signal.signal(signal.SIGALRM, previous)
        probe.stop()
    assert repo.get(south, "All").ints.tolist() == values["ints"]
