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
libSystem or looked up at load, no weak binds, and on arm64 a code signature
that holds: read from the bytes (check_signature), every page up to the code
limit hashes to its slot, the code limit is where the signature begins, and
every special slot that binds something binds what the bundle holds (a
signature on an x86_64 slice is held to the same).
Prints one line per bundle and slice with its size, minimum OS, the Max and
libSystem names it imports and the pages its signature covers; exits 1 when
any check fails.
"""
import argparse
import hashlib
import os
import plistlib
import re
import struct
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


# The code signature, as Apple's Security and xnu sources lay it out: the
# LC_CODE_SIGNATURE load command (little-endian, as the rest of the Mach-O
# file) points at a SuperBlob whose every field is big-endian; its index
# names the CodeDirectory, which holds one hash per page of the file up to
# its code limit and, before those, the "special slots" that bind what lies
# outside the pages (slot -1 the Info.plist, -2 the requirements, ...).
LC_SEGMENT_64 = 0x19
LC_CODE_SIGNATURE = 0x1D
CSMAGIC_EMBEDDED_SIGNATURE = 0xFADE0CC0
CSMAGIC_CODEDIRECTORY = 0xFADE0C02
CSSLOT_CODEDIRECTORY = 0
CSSLOT_ALTERNATE_CODEDIRECTORIES = range(0x1000, 0x1005)
CS_HASHTYPE_SHA256 = 2
CS_ADHOC = 0x2
HASH_TYPES = {1: ("sha1", 20), 2: ("sha256", 32), 3: ("sha256", 20), 4: ("sha384", 48)}
# CodeDirectory versions that added the fields read here.
CS_SUPPORTSSCATTER = 0x20100
CS_SUPPORTSCODELIMIT64 = 0x20300
CS_SUPPORTSEXECSEG = 0x20400
# What a special slot binds: a file of the bundle (relative to Contents/), or
# another blob of the same SuperBlob (by its index type). Slots -4 and -6
# (application- and representation-specific) name nothing a file holds.
SPECIAL_FILES = {1: "Info.plist", 3: "_CodeSignature/CodeResources"}
SPECIAL_BLOBS = {2: "requirements", 5: "entitlements", 7: "DER entitlements"}
MAX_PAGE_FAULTS = 5


def macho_layout(data):
    """The segments (name, fileoff, filesize, initprot) and the code signature's
    (dataoff, datasize), or None, of a thin 64-bit Mach-O file."""
    if len(data) < 32 or struct.unpack_from("<I", data)[0] != 0xFEEDFACF:
        raise ValueError("not a thin 64-bit Mach-O file")
    ncmds, sizeofcmds = struct.unpack_from("<II", data, 16)
    segments, signature, at = [], None, 32
    if 32 + sizeofcmds > len(data):
        raise ValueError("load commands run past the end of the file")
    for _ in range(ncmds):
        if at + 8 > 32 + sizeofcmds:
            raise ValueError("load commands run past their size")
        cmd, cmdsize = struct.unpack_from("<II", data, at)
        if cmdsize < 8 or at + cmdsize > 32 + sizeofcmds:
            raise ValueError(f"load command {cmd:#x} of size {cmdsize}")
        if cmd == LC_SEGMENT_64 and cmdsize >= 72:
            name = data[at + 8:at + 24].rstrip(b"\0").decode("ascii", "replace")
            fileoff, filesize, _, initprot = struct.unpack_from("<QQii", data, at + 40)
            segments.append((name, fileoff, filesize, initprot))
        elif cmd == LC_CODE_SIGNATURE and cmdsize >= 16:
            signature = struct.unpack_from("<II", data, at + 8)
        at += cmdsize
    return segments, signature


def code_directory_fields(cd):
    """The fields of a CodeDirectory blob that its version has (big-endian);
    ValueError when the blob is shorter than its version's header."""
    if len(cd) < 44:
        raise ValueError(f"{len(cd)} bytes, too short for a CodeDirectory")
    (_, length, version, flags, hash_offset, ident_offset, n_special, n_code, code_limit, hash_size, hash_type, _,
     page_shift) = struct.unpack_from(">9I4B", cd)
    header = 88 if version >= CS_SUPPORTSEXECSEG else 64 if version >= CS_SUPPORTSCODELIMIT64 else \
        48 if version >= CS_SUPPORTSSCATTER else 44
    if length != len(cd) or len(cd) < header:
        raise ValueError(f"length {length} in a blob of {len(cd)} bytes, version {version:#x}")
    f = dict(version=version, flags=flags, hash_offset=hash_offset, ident_offset=ident_offset, n_special=n_special,
             n_code=n_code, code_limit=code_limit, hash_size=hash_size, hash_type=hash_type, page_shift=page_shift,
             scatter=0, exec_seg=None, header=header)
    if version >= CS_SUPPORTSSCATTER:
        f["scatter"] = struct.unpack_from(">I", cd, 44)[0]
    if version >= CS_SUPPORTSCODELIMIT64:
        code_limit64 = struct.unpack_from(">Q", cd, 56)[0]
        if code_limit64:
            f["code_limit"] = code_limit64
    if version >= CS_SUPPORTSEXECSEG:
        f["exec_seg"] = struct.unpack_from(">QQQ", cd, 64)
    return f


def check_code_directory(data, cd, blobs, contents, label):
    """Faults of one CodeDirectory: its layout, its page hashes and its special
    slots. Returns the faults and the directory's fields, or None when its
    layout is too broken to read the hashes."""
    faults = []
    try:
        f = code_directory_fields(cd)
    except ValueError as e:
        return [f"{label}: {e}"], None
    if f["hash_type"] not in HASH_TYPES:
        return [f"{label}: unknown hash type {f['hash_type']}"], None
    hash_name, hash_size = HASH_TYPES[f["hash_type"]]
    if f["hash_size"] != hash_size:
        return [f"{label}: hash size {f['hash_size']} for {hash_name}, not {hash_size}"], None
    if f["scatter"]:
        return [f"{label}: a scatter vector, which this check does not read"], None
    start = f["hash_offset"] - f["n_special"] * hash_size
    end = f["hash_offset"] + f["n_code"] * hash_size
    if start < f["header"] or end > len(cd):
        return [f"{label}: hash slots at {start}..{end} outside the blob of {len(cd)} bytes"], None
    code_limit = f["code_limit"]
    page = 1 << f["page_shift"] if f["page_shift"] else max(code_limit, 1)
    pages = (code_limit + page - 1) // page
    if f["n_code"] != pages:
        faults.append(f"{label}: {f['n_code']} code slots for a code limit of {code_limit} "
                      f"in pages of {page} B, not {pages}")
    if code_limit > len(data):
        return faults + [f"{label}: code limit {code_limit} past the end of the file ({len(data)} B)"], None
    bad = []
    for n in range(min(pages, f["n_code"])):
        want = cd[f["hash_offset"] + n * hash_size:f["hash_offset"] + (n + 1) * hash_size]
        got = hashlib.new(hash_name, data[n * page:min((n + 1) * page, code_limit)]).digest()[:hash_size]
        if got != want:
            bad.append(n)
    for n in bad[:MAX_PAGE_FAULTS]:
        faults.append(f"{label}: page {n} (file bytes {n * page:#x}..{min((n + 1) * page, code_limit) - 1:#x}) "
                      f"does not match its {hash_name} hash")
    if len(bad) > MAX_PAGE_FAULTS:
        faults.append(f"{label}: {len(bad) - MAX_PAGE_FAULTS} more pages do not match their hashes")
    # Slot -n lies n hashes before the first page's. A slot of zeros binds
    # nothing; one that binds a file or blob must hash it as it is, and a
    # blob the signature holds must be bound (the kernel refuses an
    # entitlements blob that its CodeDirectory does not name).
    for slot in range(1, max(f["n_special"], max(SPECIAL_BLOBS)) + 1):
        held = None
        if slot <= f["n_special"]:
            held = cd[f["hash_offset"] - slot * hash_size:f["hash_offset"] - (slot - 1) * hash_size]
            if held == bytes(hash_size):
                held = None
        if slot in SPECIAL_BLOBS:
            blob, what = blobs.get(slot), f"the {SPECIAL_BLOBS[slot]} blob"
        elif slot in SPECIAL_FILES:
            path = os.path.join(contents, SPECIAL_FILES[slot])
            blob, what = None, "Contents/" + SPECIAL_FILES[slot]
            if held is not None and os.path.isfile(path):
                with open(path, "rb") as fh:
                    blob = fh.read()
        else:
            continue
        if held is None:
            if blob is not None and slot in SPECIAL_BLOBS:
                faults.append(f"{label}: holds {what}, which special slot -{slot} does not bind")
        elif blob is None:
            faults.append(f"{label}: special slot -{slot} binds {what}, which is missing")
        elif hashlib.new(hash_name, blob).digest()[:hash_size] != held:
            faults.append(f"{label}: special slot -{slot} does not match {what}")
    f.update(pages=pages, hash_name=hash_name)
    return faults, f


def check_signature(data, contents):
    """Faults of a thin slice's code signature, and a few words on what it
    covers; ([], None) when the slice has none. `contents` is the bundle's
    Contents folder, for what special slots bind."""
    try:
        segments, signature = macho_layout(data)
    except ValueError as e:
        return [f"code signature: {e}"], None
    if signature is None:
        return [], None
    dataoff, datasize = signature
    faults = []
    if dataoff + datasize > len(data) or datasize < 12:
        return [f"code signature: {datasize} bytes at {dataoff:#x}, outside the file of {len(data)} B"], None
    sb = data[dataoff:dataoff + datasize]
    magic, length, count = struct.unpack_from(">III", sb)
    if magic != CSMAGIC_EMBEDDED_SIGNATURE:
        return [f"code signature: magic {magic:#010x}, not an embedded signature"], None
    if length > datasize or 12 + 8 * count > length:
        return [f"code signature: SuperBlob of {length} bytes and {count} entries in {datasize} bytes"], None
    blobs, directories = {}, []
    for i in range(count):
        kind, offset = struct.unpack_from(">II", sb, 12 + 8 * i)
        if offset + 8 > length:
            faults.append(f"code signature: blob {kind:#x} at {offset}, past the SuperBlob's {length} bytes")
            continue
        blob_magic, blob_length = struct.unpack_from(">II", sb, offset)
        if offset + blob_length > length or blob_length < 8:
            faults.append(f"code signature: blob {kind:#x} of {blob_length} bytes at {offset}, past the SuperBlob")
            continue
        blob = sb[offset:offset + blob_length]
        if kind == CSSLOT_CODEDIRECTORY or kind in CSSLOT_ALTERNATE_CODEDIRECTORIES:
            if blob_magic != CSMAGIC_CODEDIRECTORY:
                faults.append(f"code signature: blob {kind:#x} has magic {blob_magic:#010x}, not a CodeDirectory")
            else:
                directories.append((kind, blob))
        else:
            blobs[kind] = blob
    if not any(kind == CSSLOT_CODEDIRECTORY for kind, _ in directories):
        return faults + ["code signature: no CodeDirectory"], None
    words, sha256 = None, False
    for kind, cd in directories:
        label = "code signature" if kind == CSSLOT_CODEDIRECTORY else f"code signature, CodeDirectory {kind:#x}"
        cd_faults, f = check_code_directory(data, cd, blobs, contents, label)
        faults.extend(cd_faults)
        if f is None:
            continue
        sha256 = sha256 or f["hash_type"] == CS_HASHTYPE_SHA256
        if f["code_limit"] != dataoff:
            faults.append(f"{label}: code limit {f['code_limit']:#x}, not the signature's offset {dataoff:#x}")
        if f["exec_seg"] is not None:
            base, limit, _ = f["exec_seg"]
            text = [(off, size) for name, off, size, _ in segments if name == "__TEXT"]
            if text and (base, limit) != text[0]:
                faults.append(f"{label}: executable segment {base:#x}+{limit:#x}, "
                              f"not __TEXT's {text[0][0]:#x}+{text[0][1]:#x}")
        if kind == CSSLOT_CODEDIRECTORY:
            words = f"{'ad-hoc ' if f['flags'] & CS_ADHOC else ''}signature of {f['pages']} pages ({f['hash_name']})"
    if not sha256:
        faults.append("code signature: no CodeDirectory hashes with SHA-256")
    return faults, words


class Slice:
    def __init__(self, path):
        self.path = path
        self.headers = run(TOOLS["objdump"], "--macho", "--private-headers", path)
        with open(path, "rb") as f:
            self.data = f.read()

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


def check_slice(sl, arch, ceiling, max_set, sys_set, contents):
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
    signature_faults, signature = check_signature(sl.data, contents)
    faults.extend(signature_faults)
    n_max = sum(1 for u in undefined if u in max_set)
    n_sys = sum(1 for u in undefined if u in sys_set and u not in max_set)
    return faults, minos, n_max, n_sys, signature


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
            sf, minos, n_max, n_sys, signature = check_slice(Slice(path), arch, ceiling, max_set, sys_set,
                                                             contents)
            faults.extend(f"{arch}: {f}" for f in sf)
            lines.append(f"{name} {arch}: {os.path.getsize(path)} bytes, macOS {minos}, "
                         f"{n_max} Max names, {n_sys} libSystem names"
                         f"{', ' + signature if signature else ''}{'' if sf else ', ok'}")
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
