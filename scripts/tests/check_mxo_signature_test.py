#!/usr/bin/env python3
"""The code signature check of scripts/check-mxo.py (check_signature) on
thin arm64 Mach-O files made here, byte by byte, in the layout that Apple's
Security sources give and that ld64.lld writes: a well-signed one passes, and
each fault put into a copy is named, a changed page by its number.

    check_mxo_signature_test.py

That the check reads the linker's own signatures as it reads these is shown
by scripts/test-macos.sh, on every bundle of the macos-sdk build.
"""

import hashlib
import importlib.util
import os
import struct
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no cache of the checker left in the tree
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
_spec = importlib.util.spec_from_file_location("check_mxo", os.path.join(ROOT, "scripts", "check-mxo.py"))
check_mxo = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_mxo)

PAGE = 4096
TEXT_SIZE = 3 * PAGE
# __LINKEDIT bytes before the signature: the code limit ends inside a page.
LINKEDIT_BEFORE = 100
HASHES = {1: (hashlib.sha1, 20), 2: (hashlib.sha256, 32)}
INFO_PLIST = b'<?xml version="1.0"?><plist><dict><key>CFBundleExecutable</key><string>probe</string></dict></plist>'
ENTITLEMENTS = struct.pack(">II", 0xFADE7171, 8 + 9) + b"<plist/>\n"


def header_and_commands(dataoff, datasize, text_size=TEXT_SIZE):
    """The Mach-O header and load commands of an arm64 bundle with __TEXT from 0 to
    text_size, __LINKEDIT after it, and the signature at dataoff."""
    linkedit_size = dataoff + datasize - text_size
    segment = lambda name, fileoff, filesize, prot: struct.pack(
        "<II16sQQQQiiII", 0x19, 72, name, fileoff, filesize, fileoff, filesize, prot, prot, 0, 0)
    commands = (segment(b"__TEXT", 0, text_size, 5) + segment(b"__LINKEDIT", text_size, linkedit_size, 1) +
                struct.pack("<IIII", 0x1D, 16, dataoff, datasize))
    return struct.pack("<IiiIIIII", 0xFEEDFACF, 0x0100000C, 0, 8, 3, len(commands), 0, 0) + commands


def code_directory(code, hash_type=2, version=0x20400, special=(), code_limit=None, slots=None,
                   exec_seg=(0, TEXT_SIZE), page_shift=12):
    """A CodeDirectory over `code` (the file up to the signature). `special` holds
    the contents of slots -1, -2, ... (None: a slot of zeros)."""
    hash_of, size = HASHES[hash_type]
    limit = len(code) if code_limit is None else code_limit
    page = 1 << page_shift
    hashes = [hash_of(code[i:min(i + page, limit)]).digest() for i in range(0, limit, page)]
    if slots is not None:
        hashes = hashes[:slots]
    specials = b"".join(bytes(size) if s is None else hash_of(s).digest() for s in reversed(special))
    header_size = 88 if version >= 0x20400 else 64 if version >= 0x20300 else 48 if version >= 0x20100 else 44
    ident = b"probe\0"
    ident_offset = header_size
    hash_offset = ident_offset + len(ident) + len(specials)
    length = hash_offset + size * len(hashes)
    cd = struct.pack(">9I4BI", 0xFADE0C02, length, version, 0x20002, hash_offset, ident_offset, len(special),
                     len(hashes), limit, size, hash_type, 0, page_shift, 0)
    if version >= 0x20100:
        cd += struct.pack(">I", 0)  # scatterOffset
    if version >= 0x20200:
        cd += struct.pack(">I", 0)  # teamOffset
    if version >= 0x20300:
        cd += struct.pack(">IQ", 0, 0)  # spare3, codeLimit64
    if version >= 0x20400:
        cd += struct.pack(">QQQ", exec_seg[0], exec_seg[1], 0)
    assert len(cd) == header_size
    return cd + ident + specials + b"".join(hashes)


def signed_file(blobs_for=None, magic=0xFADE0CC0, size_change=0):
    """A signed arm64 bundle binary: three pages of __TEXT, then 100 bytes of
    __LINKEDIT, then the signature. blobs_for(code) gives the SuperBlob's
    (type, blob) entries; by default one CodeDirectory over the code."""
    code_size = TEXT_SIZE + LINKEDIT_BEFORE
    # The signature's size must be known before the header that names it is
    # written, and the header is part of what the signature hashes: sign once
    # with a guess, then again with the size it gave.
    datasize = 0
    for _ in range(3):
        head = header_and_commands(code_size, datasize)
        body = bytes((i * 7 + i // 251) & 0xFF for i in range(len(head), code_size))
        code = head + body
        entries = blobs_for(code) if blobs_for else [(0, code_directory(code))]
        index_size = 12 + 8 * len(entries)
        index, blobs, at = b"", b"", index_size
        for kind, blob in entries:
            index += struct.pack(">II", kind, at)
            blobs += blob
            at += len(blob)
        superblob = struct.pack(">III", magic, at, len(entries)) + index + blobs
        superblob += bytes(-len(superblob) % 16)
        if len(superblob) == datasize:
            break
        datasize = len(superblob)
    head = header_and_commands(code_size, datasize + size_change)
    assert head == code[:len(head)] or size_change
    return bytearray(head + code[len(head):] + superblob)


def flip(data, offset):
    data = bytearray(data)
    data[offset] ^= 0x01
    return data


class SignatureCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.contents = os.path.join(self.tmp.name, "probe.mxo", "Contents")
        os.makedirs(self.contents)
        with open(os.path.join(self.contents, "Info.plist"), "wb") as f:
            f.write(INFO_PLIST)

    def tearDown(self):
        self.tmp.cleanup()

    def check(self, data):
        return check_mxo.check_signature(bytes(data), self.contents)

    def assertRefused(self, data, *texts):
        faults, _ = self.check(data)
        self.assertTrue(faults, "accepted")
        for text in texts:
            self.assertTrue(any(text in f for f in faults), f"no fault holds {text!r}: {faults}")
        return faults

    def test_a_well_signed_file_passes_and_says_what_it_covers(self):
        faults, words = self.check(signed_file())
        self.assertEqual(faults, [])
        self.assertEqual(words, "ad-hoc signature of 4 pages (sha256)")

    def test_a_slice_without_a_signature_has_nothing_to_check(self):
        text = struct.pack("<II16sQQQQiiII", 0x19, 72, b"__TEXT", 0, PAGE, 0, PAGE, 5, 5, 0, 0)
        data = struct.pack("<IiiIIIII", 0xFEEDFACF, 0x0100000C, 0, 8, 1, len(text), 0, 0) + text
        self.assertEqual(self.check(data + bytes(PAGE - len(data))), ([], None))

    def test_one_changed_byte_is_named_by_its_page_and_only_that_page(self):
        good = signed_file()
        # In each page of __TEXT, the header's page among them, and in the
        # short last page of __LINKEDIT that the code limit ends in.
        for offset, page in [(40, 0), (PAGE - 1, 0), (PAGE, 1), (2 * PAGE + 77, 2), (3 * PAGE + 99, 3)]:
            with self.subTest(offset=offset):
                faults = self.assertRefused(flip(good, offset), f"code signature: page {page} (")
                self.assertEqual(len(faults), 1, faults)
        faults = self.assertRefused(flip(flip(good, PAGE + 5), 3 * PAGE + 1), "page 1 (", "page 3 (")
        self.assertEqual(len(faults), 2, faults)

    def test_a_byte_past_the_code_limit_is_the_signature_itself(self):
        good = signed_file()
        dataoff = TEXT_SIZE + LINKEDIT_BEFORE
        cd = dataoff + 20  # the CodeDirectory, after the SuperBlob's one index entry
        hash_offset = struct.unpack_from(">I", good, cd + 16)[0]
        # A changed page hash: that page no longer matches.
        self.assertRefused(flip(good, cd + hash_offset + 2 * 32 + 3), "page 2 (")
        # The SuperBlob's magic.
        self.assertRefused(flip(good, dataoff + 3), "not an embedded signature")
        # The CodeDirectory's magic.
        self.assertRefused(flip(good, cd + 3), "not a CodeDirectory", "no CodeDirectory")

    def test_each_fault_of_the_directory_is_named(self):
        cases = [
            ("code limit before the signature",
             lambda code: [(0, code_directory(code, code_limit=TEXT_SIZE))],
             [f"code limit {TEXT_SIZE:#x}, not the signature's offset {TEXT_SIZE + LINKEDIT_BEFORE:#x}"]),
            ("a page left without its slot",
             lambda code: [(0, code_directory(code, slots=3))],
             [f"3 code slots for a code limit of {TEXT_SIZE + LINKEDIT_BEFORE} in pages of 4096 B, not 4"]),
            ("SHA-1 alone", lambda code: [(0, code_directory(code, hash_type=1))],
             ["no CodeDirectory hashes with SHA-256"]),
            ("an executable segment that is not __TEXT",
             lambda code: [(0, code_directory(code, exec_seg=(0, PAGE)))],
             [f"executable segment 0x0+0x1000, not __TEXT's 0x0+{TEXT_SIZE:#x}"]),
            ("pages of 16 KiB hashed as 4 KiB",
             lambda code: [(0, code_directory(code)[:39] + b"\x0e" + code_directory(code)[40:])],
             ["4 code slots for a code limit", "page 0 ("]),
            ("an entitlements blob that no slot binds",
             lambda code: [(0, code_directory(code)), (5, ENTITLEMENTS)],
             ["holds the entitlements blob, which special slot -5 does not bind"]),
            ("an entitlements slot without its blob",
             lambda code: [(0, code_directory(code, special=[None, None, None, None, ENTITLEMENTS]))],
             ["special slot -5 binds the entitlements blob, which is missing"]),
            ("an entitlements slot that hashes other bytes",
             lambda code: [(0, code_directory(code, special=[None, None, None, None, ENTITLEMENTS + b"x"])),
                           (5, ENTITLEMENTS)],
             ["special slot -5 does not match the entitlements blob"]),
            ("an Info.plist slot that hashes another Info.plist",
             lambda code: [(0, code_directory(code, special=[INFO_PLIST + b" "]))],
             ["special slot -1 does not match Contents/Info.plist"]),
            ("a resource slot without _CodeSignature/CodeResources",
             lambda code: [(0, code_directory(code, special=[None, None, b"<plist/>"]))],
             ["special slot -3 binds Contents/_CodeSignature/CodeResources, which is missing"]),
            ("a SHA-256 directory beside a SHA-1 one whose page is wrong",
             lambda code: [(0, code_directory(code[:50] + b"?" + code[51:], hash_type=1)),
                           (0x1000, code_directory(code))],
             ["code signature: page 0 ("]),
        ]
        for name, blobs_for, texts in cases:
            with self.subTest(name):
                self.assertRefused(signed_file(blobs_for), *texts)

    def test_what_is_bound_and_held_passes(self):
        cases = [
            ("Info.plist bound", lambda code: [(0, code_directory(code, special=[INFO_PLIST]))]),
            ("entitlements bound",
             lambda code: [(0, code_directory(code, special=[INFO_PLIST, None, None, None, ENTITLEMENTS])),
                           (5, ENTITLEMENTS)]),
            ("the first layout, without the fields of later versions",
             lambda code: [(0, code_directory(code, version=0x20001))]),
            ("code limit 64 and scatter fields, none used",
             lambda code: [(0, code_directory(code, version=0x20300))]),
            ("a SHA-1 directory and a SHA-256 one beside it, as codesign writes for older systems",
             lambda code: [(0, code_directory(code, hash_type=1)), (0x1000, code_directory(code))]),
        ]
        for name, blobs_for in cases:
            with self.subTest(name):
                self.assertEqual(self.check(signed_file(blobs_for))[0], [])

    def test_a_changed_info_plist_or_none_fails_its_bound_slot(self):
        data = signed_file(lambda code: [(0, code_directory(code, special=[INFO_PLIST]))])
        self.assertEqual(self.check(data)[0], [])
        with open(os.path.join(self.contents, "Info.plist"), "ab") as f:
            f.write(b"\n")
        self.assertRefused(data, "special slot -1 does not match Contents/Info.plist")
        os.remove(os.path.join(self.contents, "Info.plist"))
        self.assertRefused(data, "special slot -1 binds Contents/Info.plist, which is missing")

    def test_a_signature_that_does_not_fit_the_file_is_refused(self):
        self.assertRefused(signed_file(size_change=16), "outside the file")
        good = signed_file()
        self.assertRefused(good[:-8], "outside the file")


if __name__ == "__main__":
    unittest.main(verbosity=2)
