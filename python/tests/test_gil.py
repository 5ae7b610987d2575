"""The solves release the GIL: two threads on two cases take about the time of one, and
another thread keeps running while a response, a sweep or the modes are solved."""

import os
import threading
import time

import pytest

from kormal.sample import two_bearing_rotor


def cores():
    return len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1


@pytest.mark.skipif(cores() < 2, reason="needs two cores")
def test_two_threads_solve_two_large_cases_in_about_the_time_of_one():
    cases = [two_bearing_rotor(nelem=8000, name=f"big{i}") for i in range(2)]
    speeds = [3000.0 + 100.0 * i for i in range(10)]

    def solve(case):
        for rpm in speeds:
            case.response(rpm)

    def one():
        start = time.perf_counter()
        solve(cases[0])
        return time.perf_counter() - start

    def two():
        threads = [threading.Thread(target=solve, args=(c,)) for c in cases]
        start = time.perf_counter()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        return time.perf_counter() - start

    solve(cases[1])  # pages of the band storage touched once
    # Best of three, so that other work on the machine disturbs the figures less;
    # on a machine whose other load leaves this test no second core for a while,
    # the measure is taken again, up to three times.
    figures = []
    for _ in range(3):
        t1 = min(one() for _ in range(3))
        t2 = min(two() for _ in range(3))
        figures.append(f"one case {t1:.3f} s, two cases on two threads {t2:.3f} s")
        # Serialised threads would take 2 t1.
        if t2 < 1.6 * t1:
            break
    else:
        pytest.fail("; ".join(figures))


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
