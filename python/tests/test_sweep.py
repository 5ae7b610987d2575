"""case.sweep: the tables of the speed sweep and the peak summary."""

import numpy as np
import pytest

import kormal
from kormal.sample import two_bearing_rotor

NODE_COLUMNS = ["node", "rpm", "amp_x", "phase_x", "amp_y", "phase_y", "major", "minor", "angle", "whirl"]


def test_sweep_rows_equal_the_response_at_each_speed():
    case = two_bearing_rotor()
    speeds = [1500.0, 3000.0, 4500.0]
    nodes, bearings, peaks = case.sweep(speeds[::-1] + [3000.0])
    assert list(nodes.columns) == NODE_COLUMNS
    assert list(bearings.columns) == ["bearing"] + NODE_COLUMNS[1:]
    assert len(nodes) == 3 * len(speeds) and len(bearings) == 2 * len(speeds)
    for rpm in speeds:
        r = case.response(rpm)
        rows = nodes[nodes.rpm == rpm].set_index("node")
        for n in case.nwtra:
            i = n - 1
            assert rows.major[n] == pytest.approx(r.major[i], rel=1e-12)
            assert rows.minor[n] == pytest.approx(r.minor[i], rel=1e-12, abs=1e-30)
            # The amplitudes are those of the report, whose moduli are taken in single precision.
            assert rows.amp_x[n] == pytest.approx(abs(r.x[i]), rel=1e-6)
            assert rows.amp_y[n] == pytest.approx(abs(r.y[i]), rel=1e-6)


def test_whirl_direction_from_the_orbit_coefficients():
    case = two_bearing_rotor()
    nodes = case.sweep([3000.0]).nodes
    r = case.response(3000.0)
    for _, row in nodes.iterrows():
        x, y = r.x[row.node - 1], r.y[row.node - 1]
        # x = A sin + B cos, y = C sin + D cos with A + iB = x, C + iD = y.
        turning = x.imag * y.real - x.real * y.imag
        assert row.whirl == ("forward" if turning > 0 else "backward")


def test_peak_of_the_example_near_its_first_critical_speed(example_dir):
    case = kormal.Case.load(example_dir)
    nodes, _, peaks = case.sweep(np.arange(4000.0, 8001.0, 50.0), nodes=[12])
    assert list(peaks.columns) == ["node", "rpm", "peak", "n1", "n2", "af", "critically_damped", "margin",
                                   "operating_rpm"]
    first = peaks.iloc[0]
    curve = nodes.set_index("rpm").major
    assert first.node == 12 and first.rpm == curve.idxmax() and first.peak == curve.max()
    assert 5800.0 < first.rpm < 6800.0
    assert first.n1 < first.rpm < first.n2
    assert first.af == pytest.approx(first.rpm / (first.n2 - first.n1))
    assert first.margin == pytest.approx(abs(first.rpm - 6000.0) / 6000.0 * 100.0)
    assert first.operating_rpm == 6000.0


def test_sweep_with_the_textbook_model_equals_its_response():
    case = two_bearing_rotor()
    nodes = case.sweep([2500.0], model="textbook").nodes.set_index("node")
    r = case.response(2500.0, model="textbook")
    for n in case.nwtra:
        assert nodes.major[n] == pytest.approx(r.major[n - 1], rel=1e-12)


def test_threads_of_a_sweep_give_the_same_table():
    case = two_bearing_rotor()
    speeds = np.linspace(500.0, 9000.0, 40)
    one = case.sweep(speeds, jobs=1).nodes
    four = case.sweep(speeds, jobs=4).nodes
    assert one.equals(four)
