"""A reader of the ellipse report that knows only the report's printed layout."""

import re


NUMBER = r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[EeDd][-+]?\d+)?|NaN|-?Inf(?:inity)?"


def read_report(path):
    """Node blocks of an ellipse report: {node: None for a fixed node, or a dict of
    the printed texts of AEL, BEL, GEL, A, B, C, D}."""
    text = path.read_text(encoding="latin-1")
    blocks = re.split(r"NUMER WEZLA =\s*", text)[1:]
    nodes = {}
    for block in blocks:
        node = int(block.split()[0])
        if "WEZEL UNIERUCHOMIONY" in block.split("\n", 2)[1]:
            nodes[node] = None
            continue
        fields = {}
        for key in ("AEL", "BEL", "GEL", "A", "B", "C", "D"):
            m = re.search(r"(?<![A-Z])" + key + r"=\s*(" + NUMBER + ")", block)
            assert m, f"node {node}: {key} missing from the report"
            fields[key] = m.group(1)
        nodes[node] = fields
    return nodes


def half_unit_of_last_digit(printed):
    """Half a unit of the last printed digit of a number such as 0.1234E-03 or 12.34."""
    mantissa, _, exponent = printed.upper().partition("E")
    decimals = len(mantissa.split(".")[1]) if "." in mantissa else 0
    return 0.5 * 10.0 ** (int(exponent or 0) - decimals)


def assert_printed(value, printed, what):
    """VALUE rounds to the printed number: within half a unit of its last digit."""
    expected = float(printed.replace("D", "E"))
    tolerance = half_unit_of_last_digit(printed) * (1 + 1e-9) + 1e-300
    assert abs(value - expected) <= tolerance, f"{what}: {value!r} does not print as {printed}"
