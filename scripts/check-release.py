#!/usr/bin/env python3
"""Checks a release that scripts/release.sh wrote, as a Max user and a crash
report would meet it:

- SHA256SUMS holds the checksums of both archives, and they match;
- the package archive holds zel.artnet/ alone, with LICENSE (MIT),
  THIRD-PARTY-NOTICES, CHANGELOG.md with an entry for the version, icon.png
  (a PNG image), README.md and package-info.json;
- package-info.json has the top CMakeLists.txt's project version, no empty
  field, an "os" entry for exactly the platforms whose binaries are inside, and
  a description that names every object inside and no other;
- every binary is stripped: a Windows one has no symbol table and no debug
  sections, yet exports its entry point alone and keeps its base relocations;
  a macOS one has no debug sections and no debug map; the Windows x64
  externals together stay under 4 MB;
- each Windows binary's debug link names its .debug file in the symbols
  archive, with that file's CRC, and both carry the same build id; the .debug
  file holds the debug information;
- THIRD-PARTY-NOTICES has a section for every component whose code the
  binaries' symbols show (Boost, Min-API, readerwriterqueue, the MinGW-w64
  runtime, winpthreads, libstdc++, the SDKs whose DLLs they import);
- every licence text it names under licenses/ is in the archive, each one
  there is named, and it points to no file of the build machine (/usr/...),
  which a user of the package does not have.

    check-release.py [RELEASE_DIR]    (default build/release)

Prints one line per fault and exits 1 if there is one.
"""

import hashlib
import io
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
with open(os.path.join(ROOT, "package", "classes.txt")) as listed:
    CLASSES = [line.split()[0] for line in listed if line.strip() and not line.startswith("#")]
X64_LIMIT = 4_000_000
faults = []


def fault(text):
    faults.append(text)


def project_version():
    text = open(os.path.join(ROOT, "CMakeLists.txt")).read()
    versions = set(re.findall(r"project\(\s*zel_artnet_package\s+VERSION\s+([0-9.]+)", text))
    if len(versions) != 1:
        sys.exit(f"check-release: CMakeLists.txt names {len(versions)} project versions: {sorted(versions)}")
    return versions.pop()


def empty_fields(value, where="package-info.json"):
    """Every string, list or object in the tree that holds nothing."""
    if isinstance(value, dict):
        if not value:
            yield where
        for key, item in value.items():
            yield from empty_fields(item, f"{where}.{key}")
    elif isinstance(value, list):
        if not value:
            yield where
        for i, item in enumerate(value):
            yield from empty_fields(item, f"{where}[{i}]")
    elif isinstance(value, str) and not value.strip():
        yield where


# ---------------------------------------------------------------- Windows binaries

def triple(name):
    return "x86_64-w64-mingw32" if name.endswith(".mxe64") else "i686-w64-mingw32"


def objdump(name, args, path, check=True):
    return subprocess.run([f"{triple(name)}-objdump", *args, path], check=check, capture_output=True,
                          text=True).stdout


def pe_symbol_count(data):
    """NumberOfSymbols of the COFF header: 0 once the symbol table is stripped."""
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<I", data, offset + 4 + 12)[0]


def pe_sections(name, path):
    return re.findall(r"^\s*\d+\s+(\S+)\s+[0-9a-f]{8}", objdump(name, ["-h"], path), re.M)


def build_id(name, path):
    m = re.search(r"format RSDS signature ([0-9a-f]+) age (\d+)", objdump(name, ["-p"], path))
    return m and f"{m.group(1)}-{m.group(2)}"


def debug_link(name, path):
    """(file name, CRC) from the .gnu_debuglink section, or None."""
    # objdump fails when the section is not there.
    dump = objdump(name, ["-s", "-j", ".gnu_debuglink"], path, check=False)
    # Lines of "address group... " then, after two blanks, the bytes as text.
    raw = b"".join(bytes.fromhex("".join(line.strip().split("  ")[0].split()[1:]))
                   for line in dump.splitlines() if re.match(r"^\s*[0-9a-f]+ [0-9a-f]{2,8}", line))
    if not raw:
        return None
    end = raw.index(b"\0")
    crc_at = (end + 4) & ~3
    return raw[:end].decode(), struct.unpack_from("<I", raw, crc_at)[0]


def check_windows(name, data, debug_data, workdir):
    path = os.path.join(workdir, name)
    open(path, "wb").write(data)
    count = pe_symbol_count(data)
    if count is None:
        fault(f"{name}: not a PE file")
        return
    if count:
        fault(f"{name}: not stripped, its symbol table holds {count} entries")
    sections = pe_sections(name, path)
    debug_sections = [s for s in sections if s.startswith(".debug") or s.startswith("/")]
    if debug_sections:
        fault(f"{name}: not stripped, it has the debug sections {' '.join(debug_sections)}")
    # What Max needs of it, kept through the strip: its entry point and its base relocations.
    entry = "ext_main" if name.startswith("qz.") else "main"
    dump = objdump(name, ["-p"], path)
    table = dump.split("[Ordinal/Name Pointer] Table", 1)[1].split("\n\n", 1)[0] if "[Ordinal/Name Pointer] Table" in dump else ""
    exports = re.findall(r"\[\s*\d+\]\s+(\S+)", table)
    if exports != [entry]:
        fault(f"{name}: exports {exports}, Max calls {entry}")
    if ".reloc" not in sections:
        fault(f"{name}: no base relocations (.reloc): it loads only at its preferred address")
    bid = build_id(name, path)
    if not bid:
        fault(f"{name}: no build id (CodeView record) to match a crash with its symbols")
    link = debug_link(name, path)
    if not link:
        fault(f"{name}: no debug link to its symbols")
    if debug_data is None:
        fault(f"{name}: the symbols archive has no externals/{name}.debug")
        return
    dpath = path + ".debug"
    open(dpath, "wb").write(debug_data)
    if link:
        if link[0] != f"{name}.debug":
            fault(f"{name}: its debug link names {link[0]}, not {name}.debug")
        if link[1] != zlib.crc32(debug_data):
            fault(f"{name}: its debug link's CRC {link[1]:08x} is not that of {name}.debug "
                  f"({zlib.crc32(debug_data):08x}): the symbols belong to another build")
    if bid and build_id(name, dpath) != bid:
        fault(f"{name}: build id {bid}, its .debug file's {build_id(name, dpath)}")
    if ".debug_info" not in pe_sections(name, dpath):
        fault(f"{name}.debug: holds no debug information (.debug_info)")


# Code that shows in a binary's symbols, and the notice that must cover it.
COMPONENTS = [
    (r"boost(::|\d)", "Boost"),
    (r"c74::min::", "Min-API"),
    (r"moodycamel::", "readerwriterqueue"),
    (r"__mingw|_mingw_", "MinGW-w64 runtime"),
    (r"\bpthread_", "winpthreads"),
    (r"std::|__cxa_|__gxx_personality", "libstdc++ and libgcc"),
]
# The DLL whose import library a binary links, and the SDK that holds that library.
IMPORTS = {"maxapi.dll": ["Max SDK", "max-sdk-base"], "maxaudio.dll": ["max-sdk-base"], "jitlib.dll": ["max-sdk-base"]}


def components_of(name, debug_path, binary_path):
    symbols = subprocess.run([f"{triple(name)}-nm", "-C", debug_path], capture_output=True, text=True).stdout
    found = {notice for pattern, notice in COMPONENTS if re.search(pattern, symbols)}
    dlls = {d.lower() for d in re.findall(r"DLL Name: (\S+)", objdump(name, ["-p"], binary_path))}
    imports = [notices for dll, notices in IMPORTS.items() if dll in dlls]
    return found, imports


# ------------------------------------------------------------------ macOS bundles

CPU_TYPES = {0x01000007: "x64", 0x0100000C: "aarch64"}


def macho_slices(data):
    """(cpu type, bytes) of each 64-bit slice of a thin or universal Mach-O file."""
    if data[:4] == b"\xca\xfe\xba\xbe":
        count = struct.unpack_from(">I", data, 4)[0]
        for i in range(count):
            cputype, _, offset, size, _ = struct.unpack_from(">iiIII", data, 8 + 20 * i)
            yield cputype & 0xFFFFFFFF, data[offset:offset + size]
    elif data[:4] == b"\xcf\xfa\xed\xfe":
        yield struct.unpack_from("<I", data, 4)[0], data


def macho_debug(slice_data):
    """What of a debug build a slice still carries: debug sections, a debug map."""
    ncmds = struct.unpack_from("<I", slice_data, 16)[0]
    at, found = 32, []
    for _ in range(ncmds):
        cmd, size = struct.unpack_from("<II", slice_data, at)
        if cmd == 0x19:  # LC_SEGMENT_64
            segname = slice_data[at + 8:at + 24].rstrip(b"\0").decode()
            nsects = struct.unpack_from("<I", slice_data, at + 64)[0]
            for s in range(nsects):
                record = slice_data[at + 72 + 80 * s:at + 72 + 80 * (s + 1)]
                sect, sect_segment = (record[i:i + 16].rstrip(b"\0").decode() for i in (0, 16))
                if segname == "__DWARF" or sect_segment == "__DWARF" or sect.startswith("__debug"):
                    found.append(f"{sect_segment},{sect}")
        elif cmd == 0x2:  # LC_SYMTAB: stabs (N_STAB bits) are the debug map
            symoff, nsyms = struct.unpack_from("<II", slice_data, at + 8)
            stabs = sum(1 for i in range(nsyms) if slice_data[symoff + 16 * i + 4] & 0xE0)
            if stabs:
                found.append(f"{stabs} debug-map entries")
        at += size
    return found


def check_macos(bundle, files):
    cls = bundle[:-len(".mxo")]
    binary = files.get(f"zel.artnet/externals/{bundle}/Contents/MacOS/{cls}")
    if binary is None:
        fault(f"{bundle}: no Contents/MacOS/{cls}")
        return set()
    platforms = set()
    for cputype, slice_data in macho_slices(binary):
        arch = CPU_TYPES.get(cputype, hex(cputype))
        platforms.add(arch)
        debug = macho_debug(slice_data)
        if debug:
            fault(f"{bundle} ({arch}): not stripped: {', '.join(debug)}")
    if not platforms:
        fault(f"{bundle}: its binary is no 64-bit Mach-O file")
    return platforms


# ------------------------------------------------------------------------ the rest

def main(argv):
    release = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(ROOT, "build", "release"))
    version = project_version()
    package_zip = f"zel.artnet-{version}.zip"
    symbols_zip = f"zel.artnet-{version}-symbols.zip"
    for name in (package_zip, symbols_zip, "SHA256SUMS"):
        if not os.path.isfile(os.path.join(release, name)):
            print(f"check-release: {release}/{name} is missing (scripts/release.sh makes it)")
            return 1

    sums = {}
    for line in open(os.path.join(release, "SHA256SUMS")):
        digest, name = line.split()
        sums[name.lstrip("*")] = digest
    if set(sums) != {package_zip, symbols_zip}:
        fault(f"SHA256SUMS lists {sorted(sums)}, not the two archives")
    for name in (package_zip, symbols_zip):
        actual = hashlib.sha256(open(os.path.join(release, name), "rb").read()).hexdigest()
        if name in sums and sums[name] != actual:
            fault(f"SHA256SUMS: {name} has the checksum {actual}, not {sums[name]}")

    with zipfile.ZipFile(os.path.join(release, package_zip)) as z:
        files = {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}
    with zipfile.ZipFile(os.path.join(release, symbols_zip)) as z:
        symbols = {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}

    outside = sorted(n for n in files if not n.startswith("zel.artnet/"))
    if outside:
        fault(f"{package_zip}: files outside zel.artnet/: {' '.join(outside)}")
    for required in ("LICENSE", "THIRD-PARTY-NOTICES", "CHANGELOG.md", "README.md", "icon.png",
                     "package-info.json"):
        if f"zel.artnet/{required}" not in files:
            fault(f"{package_zip}: no zel.artnet/{required}")
    text = lambda name: files.get(f"zel.artnet/{name}", b"").decode("utf-8", "replace")
    if "MIT License" not in text("LICENSE") or "Permission is hereby granted" not in text("LICENSE"):
        fault("LICENSE: not the MIT licence")
    if not re.search(rf"^## {re.escape(version)}$", text("CHANGELOG.md"), re.M):
        fault(f"CHANGELOG.md: no entry for {version}")
    icon = files.get("zel.artnet/icon.png", b"")
    if icon and (icon[:8] != b"\x89PNG\r\n\x1a\n" or icon[12:16] != b"IHDR"):
        fault("icon.png: not a PNG image")
    elif icon:
        width, height = struct.unpack_from(">II", icon, 16)
        if width < 64 or width != height:
            fault(f"icon.png: {width} x {height}, not a square icon of at least 64 pixels")

    externals = {n[len("zel.artnet/externals/"):].split("/")[0] for n in files
                 if n.startswith("zel.artnet/externals/")}
    windows = sorted(e for e in externals if e.endswith((".mxe64", ".mxe")))
    bundles = sorted(e for e in externals if e.endswith(".mxo"))
    strays = sorted(externals - set(windows) - set(bundles))
    if strays:
        fault(f"externals/: files that are no Max binary: {' '.join(strays)}")

    notices = text("THIRD-PARTY-NOTICES")
    headings = set(re.findall(r"^\d+\. (.+)$", notices, re.M))
    # Every licence text the notices name travels with them, and only those: a
    # user has the archive, not the build machine's files.
    named = set(re.findall(r"(?<![\w/.])(licenses/[\w+-]+(?:\.[\w+-]+)*)", notices))
    for licence in sorted(named):
        if f"zel.artnet/{licence}" not in files:
            fault(f"THIRD-PARTY-NOTICES names {licence}, which the package lacks")
    for licence in sorted(n[len("zel.artnet/"):] for n in files if n.startswith("zel.artnet/licenses/")):
        if licence not in named:
            fault(f"{licence}: a licence text that THIRD-PARTY-NOTICES does not name")
    for path in sorted(set(re.findall(r"(?<![\w.:/])/usr/[\w./+-]*\w", notices))):
        fault(f"THIRD-PARTY-NOTICES points to {path}, a file of the build machine that a user does not have")
    covered = lambda component: any(h.startswith(component) for h in headings)
    with tempfile.TemporaryDirectory() as work:
        for name in windows:
            debug = symbols.get(f"zel.artnet/externals/{name}.debug")
            check_windows(name, files[f"zel.artnet/externals/{name}"], debug, work)
            if debug is not None:
                found, imports = components_of(name, os.path.join(work, name + ".debug"),
                                               os.path.join(work, name))
                for component in sorted(found):
                    if not covered(component):
                        fault(f"THIRD-PARTY-NOTICES: no section for {component}, which {name} holds")
                for choices in imports:
                    if not any(covered(c) for c in choices):
                        fault(f"THIRD-PARTY-NOTICES: no section for {' or '.join(choices)}, "
                              f"whose import library {name} links")
    extra_debug = sorted(n for n in symbols if n.endswith(".debug")
                         and n[len("zel.artnet/externals/"):-len(".debug")] not in windows)
    if extra_debug:
        fault(f"{symbols_zip}: debug files of binaries the package does not hold: {' '.join(extra_debug)}")
    if bundles and not covered("libc++"):
        fault("THIRD-PARTY-NOTICES: no section for libc++, which the macOS bundles hold")

    x64 = sum(len(files[f"zel.artnet/externals/{n}"]) for n in windows if n.endswith(".mxe64"))
    if x64 >= X64_LIMIT:
        fault(f"the Windows x64 externals take {x64} bytes together, {X64_LIMIT} at most")

    mac_platforms = set()
    for bundle in bundles:
        mac_platforms |= check_macos(bundle, files)

    try:
        info = json.loads(text("package-info.json"))
    except ValueError as e:
        fault(f"package-info.json: not JSON: {e}")
        info = {}
    for where in empty_fields(info):
        fault(f"{where}: empty; a key without a value is left out")
    if info.get("version") != version:
        fault(f"package-info.json: version {info.get('version')!r}, the CMake project's is {version}")
    win_platforms = {"x64"} if any(n.endswith(".mxe64") for n in windows) else set()
    win_platforms |= {"ia32"} if any(n.endswith(".mxe") for n in windows) else set()
    expected_os = {k: v for k, v in (("windows", win_platforms), ("macintosh", mac_platforms)) if v}
    listed_os = {k: set(v.get("platform", [])) for k, v in info.get("os", {}).items()}
    if listed_os != expected_os:
        fault(f"package-info.json: os lists {listed_os or 'nothing'}, the binaries inside are for "
              f"{expected_os or 'nothing'}")
    inside = {e.rsplit(".", 1)[0] for e in externals}
    description = info.get("description", "")
    named = {c for c in CLASSES if re.search(rf"(?<![\w.-]){re.escape(c)}(?![\w-])", description)}
    if named != inside & set(CLASSES):
        fault(f"package-info.json: the description names {sorted(named)}, the package holds {sorted(inside)}")
    if not bundles and "Windows only" not in description:
        fault("package-info.json: the package holds no macOS bundle, and its description does not say "
              "Windows only")

    for line in faults:
        print(f"check-release: {line}")
    if faults:
        return 1
    print(f"check-release: {package_zip}: {len(windows)} Windows binaries ({x64} bytes x64), "
          f"{len(bundles)} macOS bundles, stripped, their symbols matched; licence, notices, icon, "
          f"package-info.json {version}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
