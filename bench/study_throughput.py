#!/usr/bin/python3
"""Throughput of a study of 1 000 (case, speed) tasks on 1, 2, 4 and 8 local
worker processes of a Dask cluster, one thread each; prints the speed-up.

    PYTHONPATH=build/python /usr/bin/python3 bench/study_throughput.py [--nelem 4000]

The cases are sample rotors of NELEM elements (10 stiffness variants) solved at
100 speeds, each task one case at one speed.
"""

import argparse
import logging
import time

import numpy as np
from distributed import Client, LocalCluster

from kormal import study
from kormal.sample import two_bearing_rotor


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--nelem", type=int, default=4000, help="shaft elements of each case")
    parser.add_argument("--cases", type=int, default=10)
    parser.add_argument("--speeds", type=int, default=100)
    parser.add_argument("--workers", default="1,2,4,8")
    args = parser.parse_args()

    cases = {i: two_bearing_rotor(nelem=args.nelem, name=f"case{i}", stiffness=1.0e8 * (0.7 + 0.6 * i / args.cases))
             for i in range(args.cases)}
    speeds = np.linspace(1000.0, 12000.0, args.speeds)
    tasks = len(cases) * len(speeds)

    start = time.perf_counter()
    study.run(None, {0: cases[0]}, speeds[:10], block=1)
    per_task = (time.perf_counter() - start) / 10
    print(f"{tasks} tasks (case of {args.nelem} elements, one speed each); "
          f"one task in the calling process: {per_task * 1e3:.1f} ms")
    print(f"{'workers':>8} {'time [s]':>9} {'tasks/s':>8} {'speed-up':>9}")
    base = None
    for n in (int(w) for w in args.workers.split(",")):
        with LocalCluster(n_workers=n, threads_per_worker=1, dashboard_address=None,
                          silence_logs=logging.CRITICAL) as cluster, \
                Client(cluster) as client:
            client.run(lambda: __import__("kormal"))  # module loaded before the clock starts
            start = time.perf_counter()
            table = study.run(client, cases, speeds, block=1)
            elapsed = time.perf_counter() - start
        assert len(table) == tasks * len(cases[0].nwtra)
        base = base or elapsed
        print(f"{n:>8} {elapsed:>9.2f} {tasks / elapsed:>8.0f} {base / elapsed:>9.2f}")


if __name__ == "__main__":
    main()
