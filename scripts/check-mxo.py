#!/usr/bin/env python3
"""Checks a macOS Max bundle (<class>.mxo) as far as Linux can read it.

  check-mxo.py --sdk <c74support> --libsystem <libSystem.tbd>
               [--slice arch=minos ...] <bundle.mxo>...

For every bundle: the folder layout, Info.plist and PkgInfo. For every slice
(each architecture named with --slice must be there): a Mach-O MH_BUNDLE of
that CPU, a minimum macOS no higher than the one given, only the entry point
(_ext_main or _main) exported, every undefined symbol either a Max, MSP or
Jitter name of the SDK or a symbol that the libSystem stub exports, no C++
symbol undefined, only /usr/lib/libSystem.B.dylib loaded, every bind to
libSystem or looked up at load, no weak binds, and on arm64 a code signature.
Prints one line per bundle and slice with its size, minimum OS and the Max
and libSystem names it imports; exits 1 when any check fails.
"""
import argparse
import os
import plistlib
import re
import subprocess
import sys
import tempfile

TOOLS = {"objdump": "llvm-objdump-14", "nm": "llvm-nm-14", "lipo": "llvm-lipo-14"}
CPU = {"x86_64": "X86_64", "arm64": "ARM64"}
ENTRIES = {"_ext_main", "_main"}


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def max_names(support):
    """Every name the SDK gives for Max, MSP and Jitter, with the leading _."""
    names = set()
    flags = os.path.join(support, "max-includes", "c74_linker_flags.txt")
    with open(flags) as f:
        names.update(re.findall(r"-U,(_[A-Za-z0-9_]+)", f.read()))
    for lib in ("max-includes/x64/MaxAPI.lib", "msp-includes/x64/MaxAudio.lib", "jit-includes/x64/jitlib.lib"):
        path = os.path.join(support, lib)
        if os.path.exists(path):
            out = subprocess.run([TOOLS["nm"], "-j", "--defined-only", path],
                                 capture_output=True, text=True).stdout
            names.update("_" + m for m in re.findall(r"^__imp_([A-Za-z0-9_]+)$", out, re.M))
    if not names:
        sys.exit(f"check-mxo: no Max names in {support}")
    return names


def libsystem_names(tbd):
    """The symbols that the libSystem stub (and the libraries it re-exports) exports."""
    with open(tbd) as f:
        text = f.read()
    names = set()
    for block in re.findall(r"(?:symbols|weak-symbols|thread-local-symbols):\s*\[([^\]]*)\]", text):
        for name in block.split(","):
            name = name.strip().strip("'\"")
            if name:
                names.add(name)
    return names


class Slice:
    def __init__(self, path):
        self.path = path
        self.headers = run(TOOLS["objdump"], "--macho", "--private-headers", path)

    def filetype_cpu(self):
        m = re.search(r"MH_MAGIC_64\s+(\S+)\s+\S+\s+\S+\s+(\S+)", self.headers)
        return (m.group(2), m.group(1)) if m else (None, None)

    def min_os(self):
        m = re.search(r"cmd LC_VERSION_MIN_MACOSX\s.*?version (\S+)", self.headers, re.S)
        if not m:
            m = re.search(r"cmd LC_BUILD_VERSION\s.*?minos (\S+)", self.headers, re.S)
        return m.group(1) if m else None

    def dylibs(self):
        return re.findall(r"cmd LC_(?:LOAD|LOAD_WEAK|REEXPORT|LAZY_LOAD)_DYLIB\s.*?name (\S+)", self.headers, re.S)

    def signed(self):
        return "cmd LC_CODE_SIGNATURE" in self.headers

    def exports(self):
        return run(TOOLS["nm"], "-g", "--defined-only", "-j", self.path).split()

    def undefined(self):
        return run(TOOLS["nm"], "-u", "-j", self.path).split()

    def binds(self, kind):
        out = run(TOOLS["objdump"], "--macho", f"--{kind}", self.path)
        rows = []
        for line in out.splitlines():
            parts = line.split()
            if len(parts) >= 2 and parts[0].startswith("__"):
                rows.append((parts[-2], parts[-1]))
        return rows


def version(text):
    return tuple(int(p) for p in text.split("."))


def check_slice(sl, arch, ceiling, max_set, sys_set):
    faults = []
    filetype, cpu = sl.filetype_cpu()
    if filetype != "BUNDLE":
        faults.append(f"file type {filetype}, not MH_BUNDLE")
    if cpu != CPU[arch]:
        faults.append(f"CPU {cpu}, not {CPU[arch]}")
    minos = sl.min_os()
    if minos is None:
        faults.append("no minimum macOS version")
    elif version(minos) > version(ceiling):
        faults.append(f"needs macOS {minos}, above {ceiling}")
    exports = sl.exports()
    extra = [e for e in exports if e not in ENTRIES]
    if extra or not exports:
        faults.append(f"exports {extra[:5] if extra else 'no entry point'}")
    undefined = sl.undefined()
    cxx = [u for u in undefined if u.startswith("__Z")]
    if cxx:
        faults.append(f"C++ symbols left undefined: {cxx[:5]}")
    unknown = [u for u in undefined if u not in max_set and u not in sys_set]
    if unknown:
        faults.append(f"names neither Max's nor libSystem's: {unknown[:5]}")
    dylibs = sl.dylibs()
    if dylibs != ["/usr/lib/libSystem.B.dylib"]:
        faults.append(f"loads {dylibs}, not only /usr/lib/libSystem.B.dylib")
    for kind in ("bind", "lazy-bind"):
        for dylib, symbol in sl.binds(kind):
            if dylib == "flat-namespace":
                if symbol not in max_set:
                    faults.append(f"{symbol} looked up at load but no Max name")
            elif dylib != "libSystem":
                faults.append(f"{symbol} bound to {dylib}")
            elif symbol not in sys_set and symbol != "dyld_stub_binder":
                faults.append(f"{symbol} bound to libSystem, which does not export it")
    weak = sl.binds("weak-bind")
    if weak:
        faults.append(f"weak binds: {[s for _, s in weak][:5]}")
    if arch == "arm64" and not sl.signed():
        faults.append("arm64 code without a code signature")
    n_max = sum(1 for u in undefined if u in max_set)
    n_sys = sum(1 for u in undefined if u in sys_set and u not in max_set)
    return faults, minos, n_max, n_sys


def check_bundle(bundle, slices, max_set, sys_set):
    faults = []
    name = os.path.basename(bundle.rstrip("/"))
    if not name.endswith(".mxo") or not os.path.isdir(bundle):
        return [f"{bundle}: not a folder <class>.mxo"], []
    cls = name[:-4]
    contents = os.path.join(bundle, "Contents")
    exe = os.path.join(contents, "MacOS", cls)
    try:
        with open(os.path.join(contents, "Info.plist"), "rb") as f:
            plist = plistlib.load(f)
        if plist.get("CFBundlePackageType") != "iLaX":
            faults.append(f"CFBundlePackageType {plist.get('CFBundlePackageType')!r}, not 'iLaX'")
        if plist.get("CFBundleExecutable") != cls:
            faults.append(f"CFBundleExecutable {plist.get('CFBundleExecutable')!r}, not {cls!r}")
    except (OSError, plistlib.InvalidFileException) as e:
        faults.append(f"Info.plist: {e}")
    try:
        with open(os.path.join(contents, "PkgInfo"), "rb") as f:
            if f.read() != b"iLaX????":
                faults.append("PkgInfo is not iLaX????")
    except OSError as e:
        faults.append(f"PkgInfo: {e}")
    if not os.path.isfile(exe):
        return [f"{name}: " + f for f in faults + [f"no executable Contents/MacOS/{cls}"]], []
    try:
        archs = run(TOOLS["lipo"], "-archs", exe).split()
    except subprocess.CalledProcessError:
        return [f"{name}: " + f for f in faults + ["executable is no Mach-O file"]], []
    lines = []
    with tempfile.TemporaryDirectory() as tmp:
        for arch, ceiling in slices:
            if arch not in archs:
                faults.append(f"no {arch} slice (has {archs})")
                continue
            path = os.path.join(tmp, arch)
            if len(archs) > 1:
                run(TOOLS["lipo"], "-thin", arch, exe, "-output", path)
            else:
                path = exe
            sf, minos, n_max, n_sys = check_slice(Slice(path), arch, ceiling, max_set, sys_set)
            faults.extend(f"{arch}: {f}" for f in sf)
            lines.append(f"{name} {arch}: {os.path.getsize(path)} bytes, macOS {minos}, "
                         f"{n_max} Max names, {n_sys} libSystem names{'' if sf else ', ok'}")
    return [f"{name}: " + f for f in faults], lines


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sdk", required=True, help="c74support folder of the SDK the bundles were built against")
    ap.add_argument("--libsystem", required=True, help="libSystem .tbd stub")
    ap.add_argument("--slice", action="append", default=[], help="arch=highest minimum macOS, e.g. x86_64=10.11")
    ap.add_argument("bundles", nargs="+")
    args = ap.parse_args()
    slices = [tuple(s.split("=", 1)) for s in (args.slice or ["x86_64=10.11", "arm64=11.0"])]
    max_set = max_names(args.sdk)
    sys_set = libsystem_names(args.libsystem)
    failed = False
    for bundle in args.bundles:
        faults, lines = check_bundle(bundle, slices, max_set, sys_set)
        for line in lines:
            print(line)
        for fault in faults:
            print("FAULT " + fault)
        failed = failed or bool(faults)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
