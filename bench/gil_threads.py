"""Two Python threads solving two cases against one thread solving one: with the
GIL released during the solves, the ratio is close to 1 on two free cores, and 2
if the solves held it. Prints the times and the ratio; the best of several runs."""

import argparse
import threading
import time

from kormal.sample import two_bearing_rotor


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--nelem", type=int, default=8000, help="shaft elements of each case")
    parser.add_argument("--speeds", type=int, default=10, help="solves per case")
    parser.add_argument("--repeat", type=int, default=5, help="runs, the best kept")
    args = parser.parse_args()

    cases = [two_bearing_rotor(nelem=args.nelem, name=f"big{i}") for i in range(2)]
    speeds = [3000.0 + 100.0 * i for i in range(args.speeds)]

    def solve(case):
        for rpm in speeds:
            case.response(rpm)

    def timed(work):
        start = time.perf_counter()
        work()
        return time.perf_counter() - start

    def two():
        threads = [threading.Thread(target=solve, args=(c,)) for c in cases]
        for t in threads:
            t.start()
        for t in threads:
            t.join()

    solve(cases[1])  # pages of the band storage touched once
    t1 = min(timed(lambda: solve(cases[0])) for _ in range(args.repeat))
    t2 = min(timed(two) for _ in range(args.repeat))
    print(f"one case on one thread:   {t1:.3f} s")
    print(f"two cases on two threads: {t2:.3f} s")
    print(f"ratio: {t2 / t1:.2f} (1 when the threads run in parallel, 2 when serialised)")


if __name__ == "__main__":
    main()
