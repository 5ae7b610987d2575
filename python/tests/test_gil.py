"""The solves release the GIL: two threads on two cases take about the time of one."""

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
    # Best of three, so that other work on the machine disturbs the figures less.
    t1 = min(one() for _ in range(3))
    t2 = min(two() for _ in range(3))
    # Serialised threads would take 2 t1.
    assert t2 < 1.6 * t1, f"one case {t1:.3f} s, two cases on two threads {t2:.3f} s"


def test_other_threads_run_while_the_modes_are_solved():
    case = two_bearing_rotor(nelem=2000, name="modes")
    stamps = []
    worker = threading.Thread(target=case.modes, kwargs={"rpm": 3000.0, "jobs": 1})
    start = time.perf_counter()
    worker.start()
    while worker.is_alive():
        stamps.append(time.perf_counter())
        time.sleep(0.001)
    worker.join()
    duration = time.perf_counter() - start
    # Held, the GIL would stop this thread for the whole solve.
    gaps = [b - a for a, b in zip([start] + stamps, stamps + [time.perf_counter()])]
    assert max(gaps) < 0.25 * duration, f"solve {duration:.3f} s, longest pause of this thread {max(gaps):.3f} s"
