#!/usr/bin/env python3
"""Generates src/base/UnicodeTables.inc from the Unicode Character Database.

Usage: generate.py [UCD_DIR] [OUTPUT]
  UCD_DIR defaults to /usr/share/unicode (Debian's unicode-data package),
  OUTPUT to src/base/UnicodeTables.inc next to this tool's source tree.

The output holds, as sorted constant arrays searched by binary search:
  - simple case mappings compressed into runs (first, count, stride, delta),
  - the unconditional multi-character mappings of SpecialCasing.txt,
  - the White_Space, Cased and Case_Ignorable code point ranges.
The build never runs this tool; rerun it by hand when the data is upgraded
and commit the regenerated file.
"""

import os
import re
import sys

MAX_MULTI = 3


def parse_unicode_data(path):
    """Returns {cp: upper} and {cp: lower} simple mappings."""
    upper, lower = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            cp = int(fields[0], 16)
            if fields[12]:
                upper[cp] = int(fields[12], 16)
            if fields[13]:
                lower[cp] = int(fields[13], 16)
    return upper, lower


def parse_special_casing(path):
    """Returns unconditional full mappings: ({cp: [upper...]}, {cp: [lower...]})."""
    upper, lower = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            fields = [x.strip() for x in line.split(";")]
            # Fields: code; lower; title; upper; [condition;]
            if len(fields) > 5 and fields[4]:
                continue  # language- or context-conditional
            cp = int(fields[0], 16)
            lo = [int(x, 16) for x in fields[1].split()]
            up = [int(x, 16) for x in fields[3].split()]
            lower[cp] = lo
            upper[cp] = up
    return upper, lower


def parse_property(path, wanted):
    ranges = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            codes, prop = [x.strip() for x in line.split(";")[:2]]
            if prop != wanted:
                continue
            first, _, last = codes.partition("..")
            ranges.append((int(first, 16), int(last or first, 16)))
    return merge_ranges(ranges)


def merge_ranges(ranges):
    merged = []
    for first, last in sorted(ranges):
        if merged and first <= merged[-1][1] + 1:
            merged[-1] = (merged[-1][0], max(merged[-1][1], last))
        else:
            merged.append((first, last))
    return merged


def split_mappings(simple, special):
    """Splits into single-code-point mappings and multi-code-point ones."""
    single = {cp: to for cp, to in simple.items() if cp not in special}
    multi = {}
    for cp, to in special.items():
        if len(to) == 1:
            if to[0] != cp:
                single[cp] = to[0]
        else:
            assert len(to) <= MAX_MULTI, hex(cp)
            multi[cp] = to
    return single, multi


def compress_runs(single):
    """Runs of code points spaced by 1 or 2 that share one delta."""
    runs = []
    for cp in sorted(single):
        delta = single[cp] - cp
        if runs:
            first, count, stride, run_delta = runs[-1]
            last = first + (count - 1) * stride
            gap = cp - last
            if run_delta == delta and (gap == stride or (count == 1 and gap in (1, 2))):
                runs[-1] = (first, count + 1, gap, delta)
                continue
        runs.append((cp, 1, 1, delta))
    return runs


def emit_runs(out, name, runs):
    out.append(f"constexpr CaseRun {name}[] = {{")
    for first, count, stride, delta in runs:
        out.append(f"    {{0x{first:04X}, {count}, {stride}, {delta}}},")
    out.append("};")


def emit_multi(out, name, multi):
    out.append(f"constexpr MultiMapping {name}[] = {{")
    for cp in sorted(multi):
        to = multi[cp] + [0] * (MAX_MULTI - len(multi[cp]))
        body = ", ".join(f"0x{c:04X}" for c in to)
        out.append(f"    {{0x{cp:04X}, {{{body}}}}},")
    out.append("};")


def emit_ranges(out, name, ranges):
    out.append(f"constexpr CodeRange {name}[] = {{")
    for first, last in ranges:
        out.append(f"    {{0x{first:04X}, 0x{last:04X}}},")
    out.append("};")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ucd = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode"
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        here, "..", "..", "src", "base", "UnicodeTables.inc")

    simple_upper, simple_lower = parse_unicode_data(os.path.join(ucd, "UnicodeData.txt"))
    special_upper, special_lower = parse_special_casing(os.path.join(ucd, "SpecialCasing.txt"))
    upper_single, upper_multi = split_mappings(simple_upper, special_upper)
    lower_single, lower_multi = split_mappings(simple_lower, special_lower)
    derived = os.path.join(ucd, "DerivedCoreProperties.txt")

    with open(os.path.join(ucd, "ReadMe.txt"), encoding="utf-8", errors="replace") as f:
        found = re.search(r"Version (\d+\.\d+\.\d+)", f.read())
    version = "Unicode " + (found.group(1) if found else "of unknown version")

    out = [
        "// Generated by tools/unicode-tables/generate.py from the Unicode Character",
        f"// Database ({version}). Do not edit by hand.",
        "// Included by Text.cpp only; the record types are declared there.",
        "",
    ]
    emit_runs(out, "kUpperRuns", compress_runs(upper_single))
    out.append("")
    emit_multi(out, "kUpperMulti", upper_multi)
    out.append("")
    emit_runs(out, "kLowerRuns", compress_runs(lower_single))
    out.append("")
    emit_multi(out, "kLowerMulti", lower_multi)
    out.append("")
    emit_ranges(out, "kWhiteSpace", parse_property(os.path.join(ucd, "PropList.txt"), "White_Space"))
    out.append("")
    emit_ranges(out, "kCased", parse_property(derived, "Cased"))
    out.append("")
    emit_ranges(out, "kCaseIgnorable", parse_property(derived, "Case_Ignorable"))
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
