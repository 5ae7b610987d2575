"""A sample rotor of any length, for tests, examples and timing.

A uniform solid shaft on two bearings with flexible foundations, a disk, a seal
and two unbalances, its housing and ground nodes numbered next to their journal
so that the band of the system stays narrow (mband 31) however long the shaft.
"""

from .case import Case


def bearing_row(journal, housing, ground, mp, k, c, fk, fc, cross=0.0):
    """A bearing with the given direct stiffness and damping (restraining, so written
    with negative sign), cross-coupled stiffness CROSS, and a foundation."""
    return (journal, housing, housing, ground, mp,
            -k, -cross, cross, -1.2 * k, -c, 0.0, 0.0, -1.1 * c,
            -fk, 0.0, 0.0, -1.3 * fk, -fc, 0.0, 0.0, -fc)


def two_bearing_rotor(nelem=10, name="built", ityp=0, stiffness=1.0e8, seal=True):
    """A uniform shaft of NELEM elements (stations 1..nelem+1) on two bearings at
    stations 2 and nelem, a seal at the station before the middle one (unless SEAL
    is false), a disk on the middle one, two unbalances; the first, middle and last
    shaft nodes are listed as far as their numbers stay within 999. Every housing
    and ground node is numbered right after its shaft node, so the band stays
    narrow at any length."""
    stations = nelem + 1
    mid = stations // 2 + 1
    number = {}
    counter = 0
    for s in range(1, stations + 1):
        counter += 1
        number[s] = counter
        if s in (2, nelem):
            number[("housing", s)], number[("ground", s)] = counter + 1, counter + 2
            counter += 2
        if seal and s == mid - 1:
            counter += 1
            number[("seal", s)] = counter
    elements = [(number[s], number[s + 1], 0.1, 0.06, 0.0, 0.06, 0.0) for s in range(1, stations)]
    bearings = [bearing_row(number[s], number[("housing", s)], number[("ground", s)], mp, k, c, fk, fc, cross)
                for s, mp, k, c, fk, fc, cross in ((2, 40.0, stiffness, 2.0e3, 5.0e8, 1.0e4, 0.3 * stiffness),
                                                   (nelem, 45.0, 1.1 * stiffness, 2.5e3, 6.0e8, 1.2e4, 0.0))]
    seals = [(number[mid - 1], number[("seal", mid - 1)], -2.0e6, -4.0e5, 4.0e5, -2.0e6, -1.0e3, 0.0, 0.0, -1.0e3)
             ] if seal else None
    listed = [n for n in (1, number[mid], number[stations]) if n <= 999]
    return Case(name, elements=elements, bearings=bearings, seals=seals, disks=[(number[mid], 0.3, 0.06, 0.04)],
                unbalances=[(1.0e-3, 0.15, 0.0, number[mid]), (5.0e-4, 0.03, 90.0, number[3])], listed=listed,
                emod=2.1e11, ro=7850.0, rod=7800.0, pois=0.3, alfa=0.2, beta=2.0e-5, rpm=4500.0, ityp=ityp)
