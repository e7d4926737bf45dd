#!/usr/bin/env python3
"""The release check's negative controls: a release that scripts/release.sh
made passes scripts/check-release.py as it is, and each copy of it with one
fault put in fails, naming that fault.

    check_release_controls.py [RELEASE_DIR]    (default build/release)

The unstripped binary comes from the SDK build that the release was made from
(build/windows-x64-sdk/externals/).
"""

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check-release.py")


def rewrite(path, change, added=None):
    """Rewrites the archive at path with change(name, data) -> data or None (left out), and the
    entries of added (name -> bytes) put in."""
    with zipfile.ZipFile(path) as z:
        entries = [(i, z.read(i)) for i in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in entries:
            data = change(info.filename, data)
            if data is not None and info.filename not in (added or {}):
                z.writestr(info, data)
        for name, data in (added or {}).items():
            z.writestr(name, data)


def universal_binary(work, debug):
    """A universal x86_64 and arm64 Mach-O file made by clang and llvm-lipo, with or without
    debug information: what a macOS build's bundle binary holds, as far as the check reads it."""
    source = os.path.join(work, "bundle.c")
    open(source, "w").write("int ext_main(void *r) { return r != 0; }\n")
    slices = []
    for target in ("x86_64-apple-macos10.11", "arm64-apple-macos11.0"):
        out = os.path.join(work, f"{target}{'-g' if debug else ''}.o")
        subprocess.run(["clang", "-target", target, *(["-g"] if debug else []), "-c", source, "-o", out], check=True)
        slices.append(out)
    lipo = shutil.which("llvm-lipo-14") or shutil.which("llvm-lipo")
    out = os.path.join(work, f"universal{'-g' if debug else ''}")
    subprocess.run([lipo, "-create", *slices, "-output", out], check=True)
    return open(out, "rb").read()


def with_macos_bundle(info):
    info["os"]["macintosh"] = {"min_version": "10.11", "platform": ["x64", "aarch64"]}
    info["description"] = info["description"].replace(" For Windows only: this package holds no macOS bundles.", "")


def entry(name, new):
    """A change that replaces one entry's bytes with new(old), or leaves it out when new is None."""
    return lambda n, data: (data if n != name else (None if new is None else new(data)))


def info_json(edit):
    def change(data):
        info = json.loads(data)
        edit(info)
        return json.dumps(info).encode()
    return entry("zel.artnet/package-info.json", change)


def drop_notice(heading):
    pattern = re.compile(rf"^\d+\. {re.escape(heading)}.*$", re.M)
    return entry("zel.artnet/THIRD-PARTY-NOTICES", lambda data: pattern.sub("", data.decode()).encode())


def notices_edit(old, new):
    return entry("zel.artnet/THIRD-PARTY-NOTICES", lambda data: data.decode().replace(old, new).encode())


def without_relocations(data):
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "binary.mxe64")
        open(path, "wb").write(data)
        subprocess.run(["x86_64-w64-mingw32-objcopy", "-R", ".reloc", path], check=True)
        return open(path, "rb").read()


def unstripped(data):
    return open(os.path.join(ROOT, "build", "windows-x64-sdk", "externals", "zel.artnet.in.mxe64"), "rb").read()


def main(argv):
    release = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(ROOT, "build", "release"))
    archives = sorted(n for n in os.listdir(release) if n.endswith(".zip"))
    package = next(n for n in archives if not n.endswith("-symbols.zip"))
    symbols = next(n for n in archives if n.endswith("-symbols.zip"))
    with zipfile.ZipFile(os.path.join(release, symbols)) as z:
        other_debug = z.read("zel.artnet/externals/zel.artnet.in.mxe64.debug")

    work = tempfile.mkdtemp()
    bundle = "zel.artnet/externals/qz.set-matrix.mxo/Contents/MacOS/qz.set-matrix"
    stripped_bundle = {bundle: universal_binary(work, debug=False)}
    debug_bundle = {bundle: universal_binary(work, debug=True)}
    shutil.rmtree(work)

    # (what, archive, change, entries added, the fault the check must name); None: it passes.
    cases = [
        ("the release as made", None, None, None, None),
        ("the release with a universal macOS bundle", package, info_json(with_macos_bundle), stripped_bundle, None),
        ("a macOS bundle with debug information", package, info_json(with_macos_bundle), debug_bundle,
         "qz.set-matrix.mxo (aarch64): not stripped: __DWARF,__debug_abbrev"),
        ("a macOS bundle that package-info.json leaves out", package,
         info_json(lambda i: i["os"].pop("macintosh", None)), stripped_bundle, "os lists"),
        ("a licence text no notice names", package, lambda n, data: data,
         {"zel.artnet/licenses/zlib.txt": b"zlib License\n"}, "licenses/zlib.txt: a licence text that"),
    ] + [(what, archive, change, None, expected) for what, archive, change, expected in [
        ("a binary with its debug information", package,
         entry("zel.artnet/externals/zel.artnet.in.mxe64", unstripped), "zel.artnet.in.mxe64: not stripped"),
        ("a binary without its base relocations", package,
         entry("zel.artnet/externals/zel.artnet.nodes.mxe64", without_relocations),
         "zel.artnet.nodes.mxe64: no base relocations"),
        ("symbols of another binary", symbols,
         entry("zel.artnet/externals/zel.artnet.controller.mxe64.debug", lambda d: other_debug),
         "the symbols belong to another build"),
        ("a binary without its symbols", symbols, entry("zel.artnet/externals/qz.set-matrix.mxe64.debug", None),
         "the symbols archive has no externals/qz.set-matrix.mxe64.debug"),
        ("macOS listed without a bundle", package,
         info_json(lambda i: i["os"].update(macintosh={"min_version": "10.11", "platform": ["x64"]})), "os lists"),
        ("another version", package, info_json(lambda i: i.update(version="0.9.0")), "version '0.9.0'"),
        ("an empty field", package, info_json(lambda i: i.update(website="")), "package-info.json.website: empty"),
        ("an object left out of the description", package,
         info_json(lambda i: i.update(description=i["description"].replace("zel.artnet.nodes", "it"))),
         "the description names"),
        ("no icon", package, entry("zel.artnet/icon.png", None), "no zel.artnet/icon.png"),
        ("no licence", package, entry("zel.artnet/LICENSE", None), "no zel.artnet/LICENSE"),
        ("no notice for winpthreads", package, drop_notice("winpthreads"), "no section for winpthreads"),
        ("no notice for Min-API", package, drop_notice("Min-API"), "no section for Min-API"),
        ("a licence text the notices name left out", package, entry("zel.artnet/licenses/GPL-3.txt", None),
         "names licenses/GPL-3.txt, which the package lacks"),
        ("an SDK's licence file left out", package, entry("zel.artnet/licenses/min-api-License.md", None),
         "names licenses/min-api-License.md, which the package lacks"),
        ("notices that point to the build machine's licence record", package,
         notices_edit("licenses/BSL-1.0.txt", "/usr/share/doc/libboost1.74-dev/copyright"),
         "points to /usr/share/doc/libboost1.74-dev/copyright"),
        ("a stale checksum", "SHA256SUMS", None, "SHA256SUMS:"),
    ]]
    failed = 0
    for what, archive, change, added, expected in cases:
        with tempfile.TemporaryDirectory() as work:
            copy = os.path.join(work, "release")
            shutil.copytree(release, copy)
            if archive == "SHA256SUMS":
                rewrite(os.path.join(copy, package), lambda n, d: d)
            elif archive:
                rewrite(os.path.join(copy, archive), change, added)
                with open(os.path.join(copy, "SHA256SUMS"), "w") as sums:
                    for name in (package, symbols):
                        digest = hashlib.sha256(open(os.path.join(copy, name), "rb").read()).hexdigest()
                        sums.write(f"{digest}  {name}\n")
            run = subprocess.run([sys.executable, CHECK, copy], capture_output=True, text=True)
            output = run.stdout + run.stderr
            if expected is None:
                ok = run.returncode == 0
            else:
                ok = run.returncode == 1 and expected in output
            if not ok:
                failed += 1
                want = "passes" if expected is None else f"fails with '{expected}'"
                print(f"FAIL: {what}: the check should say it {want}; exit {run.returncode}:\n{output}")
    if failed:
        return 1
    faults = sum(1 for case in cases if case[-1] is not None)
    print(f"check-release: passes the release as made (also with a macOS bundle) and names each of {faults} "
          "faults put into copies")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
