"""The five input texts of a case built from tables in code.

Every table row is the record of its input file without the record number k
(the row's position gives k), except that a bearing row also carries its support
mass and the coefficients of its oil film and foundation, and a seal row the
coefficients of the seal, so that one row describes one item:

    elements    n1 n2 l dzm dwm dzb dwb
    disks       node sdz sdw gd
    bearings    journal housing support ground mp
                kxx kxy kyx kyy cxx cxy cyx cyy fkxx fkxy fkyx fkyy fcxx fcxy fcyx fcyy
    seals       node ground ukxx ukxy ukyx ukyy ucxx ucxy ucyx ucyy
    unbalances  mnw rnw fi node

A table is a list of rows, a 2-D numpy array, or a mapping of column names to
columns (a dict, a pandas DataFrame). Reals are written in their shortest form
that reads back to the same double, so the files hold exactly the values given.

Coefficients against speed (the optional .gabv, .gafv, .gauv files) are given
as a mapping from the speed [rpm] to the coefficients of every bearing (or
seal) at that speed, one row of 8 per item in item order, in the columns and
the sign convention of the fixed file:

    film_table        {rpm: [[kxx kxy kyx kyy cxx cxy cyx cyy] of each bearing]}
    foundation_table  {rpm: [[fkxx ... fcyy] of each bearing]}
    seal_table        {rpm: [[ukxx ... ucyy] of each seal]}
"""

from collections.abc import Mapping
import math
import numbers

ELEMENT_COLUMNS = ("n1", "n2", "l", "dzm", "dwm", "dzb", "dwb")
DISK_COLUMNS = ("node", "sdz", "sdw", "gd")
OIL_FILM_COLUMNS = ("kxx", "kxy", "kyx", "kyy", "cxx", "cxy", "cyx", "cyy")
FOUNDATION_COLUMNS = ("fkxx", "fkxy", "fkyx", "fkyy", "fcxx", "fcxy", "fcyx", "fcyy")
SEAL_COEFFICIENT_COLUMNS = ("ukxx", "ukxy", "ukyx", "ukyy", "ucxx", "ucxy", "ucyx", "ucyy")
BEARING_COLUMNS = ("journal", "housing", "support", "ground", "mp") + OIL_FILM_COLUMNS + FOUNDATION_COLUMNS
SEAL_COLUMNS = ("node", "ground") + SEAL_COEFFICIENT_COLUMNS
UNBALANCE_COLUMNS = ("mnw", "rnw", "fi", "node")

# Columns that hold node numbers; all others are reals.
INTEGER_COLUMNS = frozenset(("n1", "n2", "node", "journal", "housing", "support", "ground"))

JOB_NAME_LENGTH = 8


def check_job_name(name):
    """The job name as the program reads it (8 characters, blanks kept)."""
    if not isinstance(name, str) or not name.strip():
        raise ValueError("the job name must be a non-empty text")
    if len(name) > JOB_NAME_LENGTH:
        raise ValueError(f"the job name {name!r} is longer than {JOB_NAME_LENGTH} characters")
    if any(ord(c) < 0x20 or ord(c) == 0x7F or ord(c) > 0x7E for c in name):
        raise ValueError(f"the job name {name!r} holds a character other than printable ASCII")
    if "/" in name or "\\" in name or ".." in name:
        raise ValueError(f"the job name {name!r} may not contain /, \\ or ..")
    return name.ljust(JOB_NAME_LENGTH)


def table_rows(table, columns, what):
    """Rows of a table as tuples of int and float, in the order of `columns`."""
    if table is None:
        return []
    if isinstance(table, Mapping) or hasattr(table, "columns"):
        missing = [c for c in columns if c not in table]
        if missing:
            raise ValueError(f"{what}: columns {', '.join(missing)} are missing (expected {' '.join(columns)})")
        cols = [list(table[c]) for c in columns]
        lengths = {len(c) for c in cols}
        if len(lengths) > 1:
            raise ValueError(f"{what}: the columns differ in length")
        raw = list(zip(*cols))
    else:
        raw = [tuple(row) for row in table]
    rows = []
    for i, row in enumerate(raw, start=1):
        if len(row) != len(columns):
            raise ValueError(f"{what}, row {i}: {len(row)} values where {len(columns)} are expected "
                             f"({' '.join(columns)})")
        rows.append(tuple(_value(v, c, what, i) for v, c in zip(row, columns)))
    return rows


def _value(v, column, what, row):
    if column in INTEGER_COLUMNS:
        if isinstance(v, numbers.Integral) and not isinstance(v, bool):
            return int(v)
        if isinstance(v, numbers.Real) and math.isfinite(float(v)) and float(v) == int(v):
            return int(v)
        raise ValueError(f"{what}, row {row}: {column} must be a node number, not {v!r}")
    if isinstance(v, numbers.Real) and not isinstance(v, bool):
        return float(v)
    raise ValueError(f"{what}, row {row}: {column} must be a number, not {v!r}")


def _number(v):
    return str(v) if isinstance(v, int) else repr(v)


def _line(*values):
    return " ".join(_number(v) for v in values)


def _header(*lines):
    """Nine header lines: the given captions, then blank lines."""
    lines = list(lines)[:9]
    return lines + [""] * (9 - len(lines))


def _text(lines):
    return ("\n".join(lines) + "\n").encode("ascii")


def case_texts(name, *, elements, bearings, unbalances, disks=None, seals=None, listed=None,
               emod, ro, rod, pois, alfa, beta, rpm, ityp):
    """The job name and the texts of the five input files of a case."""
    job_name = check_job_name(name)
    elements = table_rows(elements, ELEMENT_COLUMNS, "elements")
    bearings = table_rows(bearings, BEARING_COLUMNS, "bearings")
    unbalances = table_rows(unbalances, UNBALANCE_COLUMNS, "unbalances")
    disks = table_rows(disks, DISK_COLUMNS, "disks")
    seals = table_rows(seals, SEAL_COLUMNS, "seals")
    listed = [] if listed is None else [_value(n, "node", "listed nodes", i + 1) for i, n in enumerate(listed)]
    if ityp not in (0, 1):
        raise ValueError(f"ityp must be 0 (Bernoulli-Euler) or 1 (Timoshenko), not {ityp!r}")
    material = [_value(v, c, "material", 1) for v, c in
                zip((emod, ro, rod, pois, alfa, beta, rpm), ("emod", "ro", "rod", "pois", "alfa", "beta", "rpm"))]

    wdy = _header(f"Case {job_name.strip()} written by the kormal Python module",
                  "Units SI: m, kg, N/m, N s/m, Pa; rpm in rev/min, unbalance phase in degrees.")
    wdy[8] = "nelem nbear ndisk nunb nseal ityp(0 Bernoulli-Euler, 1 Timoshenko)"
    wdy.append(_line(len(elements), len(bearings), len(disks), len(unbalances), len(seals), int(ityp)))
    wdy.append("support masses: k mp[kg]")
    wdy += [_line(k, b[4]) for k, b in enumerate(bearings, start=1)]
    wdy.append("material: emod[Pa] ro[kg/m3] rod[kg/m3] pois alfa[1/s] beta[s] rpm")
    wdy.append(_line(*material))
    wdy.append("elements: k n1 n2 l dzm dwm dzb dwb [m]")
    wdy += [_line(k, *e) for k, e in enumerate(elements, start=1)]
    wdy.append("disks: k node sdz sdw gd [m]")
    wdy += [_line(k, *d) for k, d in enumerate(disks, start=1)]
    wdy.append("bearings: k journal housing support ground")
    wdy += [_line(k, *b[:4]) for k, b in enumerate(bearings, start=1)]
    wdy.append("unbalances: k mnw[kg] rnw[m] fi[deg] node")
    wdy += [_line(k, *u) for k, u in enumerate(unbalances, start=1)]
    wdy.append("seals: k shaft-node ground-node")
    wdy += [_line(k, *s[:2]) for k, s in enumerate(seals, start=1)]

    gab = _header("Oil films, one record per bearing:", " ".join(OIL_FILM_COLUMNS))
    gab += [_line(*b[5:13]) for b in bearings]
    gaf = _header("Foundations, one record per bearing:", " ".join(FOUNDATION_COLUMNS))
    gaf += [_line(*b[13:21]) for b in bearings]
    gau = _header("Seals, one record per seal:", " ".join(SEAL_COEFFICIENT_COLUMNS))
    gau += [_line(*s[2:10]) for s in seals]
    dst = _header("Nodes whose orbit is written to a file of their own")
    dst += [_line(len(listed)), "listed nodes", _line(*listed)]

    return {"name": job_name, "wdy": _text(wdy), "gab": _text(gab), "gaf": _text(gaf),
            "gau": _text(gau), "dst": _text(dst)}


def job_file_text(job_name):
    """dan/aanazwa: nine lines that are not read, the job name on line 10."""
    return _text(_header("Job file: the 10th line names the case (its first 8 characters).") + [job_name])


def speed_table_text(job_name, table, items, columns, what):
    """The text of a table of coefficients against speed: 9 header lines, the
    number of speeds, then per speed its rpm and the 8 coefficients of every
    item, one line per item, the speeds in ascending order."""
    if not isinstance(table, Mapping) or not table:
        raise ValueError(f"{what}: expected a mapping of speeds [rpm] to coefficient rows, with one speed at least")
    records = []
    for rpm, rows in table.items():
        speed = _value(rpm, "rpm", what, len(records) + 1)
        if not math.isfinite(speed):
            raise ValueError(f"{what}: the speed {rpm!r} is not finite")
        rows = [tuple(r) for r in rows]
        if len(rows) != items or any(len(r) != len(columns) for r in rows):
            raise ValueError(f"{what} at {speed!r} rpm: expected {items} rows of {len(columns)} values "
                             f"({' '.join(columns)}), one per item")
        records.append((speed, [[_value(v, c, what, k) for v, c in zip(r, columns)]
                                for k, r in enumerate(rows, start=1)]))
    records.sort(key=lambda record: record[0])
    lines = _header(f"{what.capitalize()} of {job_name.strip()} against speed, written by the kormal Python module",
                    f"per speed: rpm, then {' '.join(columns)} of each item in order")
    lines.append(_line(len(records)))
    for speed, rows in records:
        lines.append(_line(speed, *rows[0]) if rows else _line(speed))
        lines += [_line(*r) for r in rows[1:]]
    return _text(lines)


INPUT_EXTENSIONS = ("wdy", "gab", "gaf", "gau", "dst")
# The optional tables of coefficients against speed: oil films, foundations, seals.
SPEED_TABLE_EXTENSIONS = ("gabv", "gafv", "gauv")
