#!/usr/bin/env python3
"""package-info.json and the README's platform line as the package assembly
writes them from the binaries it finds: Windows builds of one or both
architectures, with and without macOS bundles (thin and universal).

    package_info_test.py CMAKE SOURCE_DIR
"""

import json
import os
import struct
import subprocess
import sys
import tempfile

CMAKE, SOURCE = sys.argv[1], sys.argv[2]
# The shipped classes and the builds of each (classes.txt).
with open(os.path.join(SOURCE, "classes.txt")) as listed:
    SHIPPED = [line.split() for line in listed if line.strip() and not line.startswith("#")]
CLASSES = [fields[0] for fields in SHIPPED]
CLASSES_X86 = [fields[0] for fields in SHIPPED if "x86" in fields[1:]]
X86_64, ARM64 = 0x01000007, 0x0100000C


def macho(cputypes):
    """The first bytes of a Mach-O bundle binary: thin for one CPU type, universal for more."""
    if len(cputypes) == 1:
        return struct.pack("<III", 0xFEEDFACF, cputypes[0], 3) + bytes(64)
    fat = struct.pack(">II", 0xCAFEBABE, len(cputypes))
    for i, cputype in enumerate(cputypes):
        fat += struct.pack(">iiIII", cputype, 3, 4096 * (i + 1), 64, 12)
    return fat + bytes(64)


def make(folder, names, mac=None):
    os.makedirs(folder, exist_ok=True)
    for name in names:
        if name.endswith(".mxo"):
            cls = name[:-4]
            binary = os.path.join(folder, name, "Contents", "MacOS", cls)
            os.makedirs(os.path.dirname(binary))
            open(binary, "wb").write(macho(mac))
        else:
            open(os.path.join(folder, name), "wb").write(b"MZ")


# (what, x64 files, x86 files, macOS bundles, their CPU types, expected os, objects named)
CASES = [
    ("both Windows builds", [f"{c}.mxe64" for c in CLASSES], [f"{c}.mxe" for c in CLASSES_X86], [], None,
     {"windows": ["x64", "ia32"]}, CLASSES),
    ("64-bit Windows only", [f"{c}.mxe64" for c in CLASSES], [], [], None, {"windows": ["x64"]}, CLASSES),
    ("Windows and universal macOS bundles", [f"{c}.mxe64" for c in CLASSES], [f"{c}.mxe" for c in CLASSES_X86],
     [f"{c}.mxo" for c in CLASSES], [X86_64, ARM64], {"windows": ["x64", "ia32"], "macintosh": ["x64", "aarch64"]},
     CLASSES),
    ("one Intel bundle beside the 64-bit set-matrix", ["qz.set-matrix.mxe64"], [], ["qz.set-matrix.mxo"], [X86_64],
     {"windows": ["x64"], "macintosh": ["x64"]}, ["qz.set-matrix"]),
]


def empty(value):
    if isinstance(value, dict):
        return not value or any(empty(v) for v in value.values())
    if isinstance(value, list):
        return not value or any(empty(v) for v in value)
    return isinstance(value, str) and not value.strip()


def main():
    failed = 0
    for what, x64, x86, bundles, cputypes, expected_os, named in CASES:
        with tempfile.TemporaryDirectory() as work:
            make(os.path.join(work, "x64"), x64)
            make(os.path.join(work, "x86"), x86)
            make(os.path.join(work, "mac"), bundles, cputypes)
            package = os.path.join(work, "zel.artnet")
            run = subprocess.run([CMAKE, f"-DSOURCE_DIR={SOURCE}", f"-DPACKAGE_DIR={package}", "-DVERSION=2.3.4",
                                  f"-DWINDOWS_X64_DIR={work}/x64", f"-DWINDOWS_X86_DIR={work}/x86",
                                  f"-DMACOS_DIR={work}/mac", "-P", os.path.join(SOURCE, "cmake", "assemble.cmake")],
                                 capture_output=True, text=True)
            problems = []
            if run.returncode != 0:
                problems.append(f"assembly failed: {run.stdout}{run.stderr}")
            else:
                info = json.load(open(os.path.join(package, "package-info.json")))
                readme = open(os.path.join(package, "README.md")).read()
                os_listed = {k: v["platform"] for k, v in info["os"].items()}
                if os_listed != expected_os:
                    problems.append(f"os {os_listed}, expected {expected_os}")
                if info["version"] != "2.3.4" or "version 2.3.4." not in readme:
                    problems.append(f"version {info['version']!r}, or the README does not say 2.3.4")
                if empty(info):
                    problems.append(f"an empty field: {info}")
                absent = [c for c in CLASSES if c not in named]
                if [c for c in named if c not in info["description"]] or [c for c in absent if c in info["description"]]:
                    problems.append(f"description names other objects than {named}: {info['description']}")
                windows_only = "macintosh" not in expected_os
                if windows_only != ("Windows only" in info["description"]):
                    problems.append(f"description says Windows only: {not windows_only}: {info['description']}")
                head = readme.split("## Install")[0]
                if "@ZEL_" in head or ("Windows only" in head) != windows_only or \
                        (not windows_only and "macOS" not in head):
                    problems.append("README's platform line: " + readme.split("## Install")[0])
                for name in ("LICENSE", "THIRD-PARTY-NOTICES", "CHANGELOG.md", "icon.png"):
                    if not os.path.isfile(os.path.join(package, name)):
                        problems.append(f"no {name}")
            for p in problems:
                print(f"FAIL: {what}: {p}")
            failed += bool(problems)
    if not failed:
        print(f"package-info.json from the package's binaries: {len(CASES)} layouts")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
