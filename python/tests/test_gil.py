"""The solves release the GIL: another thread keeps running while a response, a sweep
or the modes are solved. (How much two threads gain in time is measured by
bench/gil_threads.py.)"""

import threading
import time

import pytest

from kormal.sample import two_bearing_rotor


# Solves of about 0.1 s or more: (shaft elements of the sample rotor, solve).
SOLVES = {
    "response": (20000, lambda case: case.response(3000.0)),
    "sweep": (20000, lambda case: case.sweep([3000.0, 3100.0, 3200.0], jobs=1)),
    "modes": (2000, lambda case: case.modes(3000.0, n=4, jobs=1)),
}


@pytest.mark.parametrize("solve", SOLVES)
def test_other_threads_run_while_a_case_is_solved(solve):
    # Held, the GIL would stop this thread for the whole solve, whatever the load
    # of the machine; released, this thread wakes up every millisecond or so.
    nelem, run = SOLVES[solve]
    case = two_bearing_rotor(nelem=nelem, name="long")
    stamps = []
    worker = threading.Thread(target=run, args=(case,))
    start = time.perf_counter()
    worker.start()
    while worker.is_alive():
        stamps.append(time.perf_counter())
        time.sleep(0.001)
    worker.join()
    end = time.perf_counter()
    gaps = [b - a for a, b in zip([start] + stamps, stamps + [end])]
    assert max(gaps) < 0.25 * (end - start), (
        f"{solve}: {end - start:.3f} s, longest pause of the other thread {max(gaps):.3f} s")
