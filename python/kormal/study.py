"""Studies of many cases over many speeds on a Dask cluster.

A study is split into tasks of one case and one block of speeds. A case travels
to the workers as the texts of its input files (Case.texts), sent once per case
and shared by its tasks, so the workers need the kormal module but no shared
file system. With client=None the same tasks run one after another in the
calling process, giving the same table.
"""

from collections.abc import Mapping
import math

import pandas as pd

from .case import Case

# Columns of a study, in this order; amplitudes and axes in m (0-peak), phases
# and angles in degrees.
COLUMNS = ("case", "rpm", "node", "amp_x", "phase_x", "amp_y", "phase_y", "major", "minor", "angle", "whirl")


def _labelled(cases):
    if isinstance(cases, Mapping):
        items = list(cases.items())
    elif isinstance(cases, Case):
        items = [(0, cases)]
    else:
        items = list(enumerate(cases))
    for label, case in items:
        if not isinstance(case, Case):
            raise TypeError(f"study: case {label!r} is a {type(case).__name__}, not a kormal.Case")
    return items


def speed_blocks(rpms, block):
    """The speeds, sorted with repeats dropped, in consecutive blocks of BLOCK."""
    speeds = sorted({float(r) for r in rpms})
    if not speeds:
        raise ValueError("study: no speeds given")
    if block < 1:
        raise ValueError(f"study: a block holds at least one speed, not {block}")
    return [speeds[i:i + block] for i in range(0, len(speeds), block)]


def solve_block(label, texts, rpms, nodes, model):
    """One task: the rows of one case at a block of speeds, ordered by speed, then node."""
    case = Case.from_texts(texts)
    table = pd.DataFrame(case._sweep(rpms, nodes, 1, model, review=False)["nodes"])
    table = table.sort_values(["rpm", "node"], kind="stable", ignore_index=True)
    table.insert(0, "case", [label] * len(table))
    return table[list(COLUMNS)]


def _default_block(n_speeds, n_cases, n_workers):
    # About four tasks per worker, so that a slow worker does not hold the end
    # of the study, and no task so small that the scheduler's cost dominates.
    tasks_wanted = 4 * max(n_workers, 1)
    blocks_per_case = max(1, math.ceil(tasks_wanted / max(n_cases, 1)))
    return max(1, math.ceil(n_speeds / blocks_per_case))


def run(client, cases, rpms, *, nodes=None, block=None, model="legacy"):
    """Solves every case at every speed and returns one DataFrame with the columns
    COLUMNS, ordered by case (in the given order), speed and node.

    client  a dask.distributed.Client, or None to run in the calling process
    cases   a Case, a list of cases (labelled 0, 1, ...) or a mapping label -> Case
    rpms    the speeds [rev/min]; sorted, repeats dropped
    nodes   the nodes reported (default: each case's listed nodes)
    block   speeds per task (default: about four tasks per worker)
    """
    items = _labelled(cases)
    rpms = [float(r) for r in rpms]
    n_speeds = len(set(rpms))
    if block is None:
        workers = 1 if client is None else len(client.scheduler_info()["workers"])
        block = _default_block(n_speeds, len(items), workers)
    blocks = speed_blocks(rpms, block)
    nodes = None if nodes is None else [int(n) for n in nodes]

    if client is None:
        frames = [solve_block(label, case.texts, b, nodes, model) for label, case in items for b in blocks]
    else:
        # Each case's texts go to the cluster once; its tasks refer to them.
        texts = client.scatter([case.texts for _, case in items])
        futures = [client.submit(solve_block, label, t, b, nodes, model, pure=False)
                   for (label, _), t in zip(items, texts) for b in blocks]
        frames = client.gather(futures)
    if not frames:
        return pd.DataFrame({c: [] for c in COLUMNS})
    return pd.concat(frames, ignore_index=True)
