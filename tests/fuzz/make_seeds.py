#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (tests/fuzz/seeds/).

    tests/fuzz/make_seeds.py [OUTPUT_DIR]

packages/: small real ZIP packages for fuzz_package_check and
fuzz_installer_package: the product's layout with stored and deflated
entries, folder entries and a symbolic-link entry; the same with data
descriptors; a ZIP64 package; an empty archive; and packages with the names
that need care (backslashes, "..", a leading "~", names in code page 437
without the UTF-8 flag, names differing in case, a file before its folder).
entry-paths/: inputs of fuzz_entry_paths (byte 0 picks the prefix, then the
name below it, 0x00, the link text).

The output is the same bytes on every run (fixed dates, fixed order), so the
committed seeds can be checked against the script.
"""
import io
import os
import struct
import sys
import zipfile
import zlib

DATE = (2026, 1, 1, 0, 0, 0)
FOLDER_ATTR = (0o40755 << 16) | 0x10
FILE_ATTR = 0o100644 << 16
LINK_ATTR = 0o120777 << 16

LOGO = (b'<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">'
        b'<rect width="10" height="10" fill="#fff"/></svg>')


def product(name="Lumbra", link=True, name_text=None):
    """The entries of a small product package: (name, data, kind)."""
    aax = "AAX/%s.aaxplugin/" % name
    entries = [
        ("metaData/productName.txt", name_text if name_text is not None else name.encode(), "file"),
        ("metaData/FullName.txt", b"", "file"),
        ("metaData/productNameAdd.txt", b"FullVersion", "file"),
        ("metaData/version.txt", b"1.1.042\r\n", "file"),
        ("metaData/license.txt", b"Licence text.\r\nSecond line.", "file"),
        ("metaData/logo.svg", LOGO, "file"),
        ("VST 32bit/%s.dll" % name, b"vst 32 binary", "file"),
        ("VST 64bit/%s.dll" % name, b"vst 64 binary " * 8, "file"),
        ("VST3 32bit/%s.vst3" % name, b"vst3 32 binary", "file"),
        ("VST3 64bit/%s.vst3" % name, b"vst3 64 binary " * 8, "file"),
        (aax, b"", "folder"),
        (aax + "Contents/", b"", "folder"),
        (aax + "Contents/Resources/", b"", "folder"),
        (aax + "Contents/Win32/", b"", "folder"),
        (aax + "Contents/Win32/%s.aaxplugin" % name, b"aax 32 binary", "file"),
        (aax + "Contents/x64/", b"", "folder"),
        (aax + "Contents/x64/%s.aaxplugin" % name, b"aax 64 binary " * 8, "file"),
        (aax + "desktop.ini", b"[.ShellClassInfo]", "file"),
        (aax + "PlugIn.ico", b"icon", "file"),
        ("ContentLibrary/", b"", "folder"),
        ("ContentLibrary/Hall.lumbra", b"hall impulse " * 16, "file"),
        ("ContentLibrary/Plate.lumbra", b"plate impulse", "file"),
        ("ContentLibrary/Old Hall.lumbra_relocated", b"Hall.lumbra", "file"),
        ("ContentLibrary/Important information about this folder.txt", b"notice", "file"),
        ("Install Info.txt", b"info", "file"),
        ("Read this before you install.txt", b"read me", "file"),
    ]
    if link:
        entries.append(("ContentLibrary/Alias.lumbra", b"Hall.lumbra", "link"))
    return entries


def zip_info(name, kind, size, deflate):
    info = zipfile.ZipInfo(name, DATE)
    info.create_system = 3  # Unix, so that the mode bits count
    info.external_attr = {"folder": FOLDER_ATTR, "link": LINK_ATTR}.get(kind, FILE_ATTR)
    # Longer files deflated, short ones stored: both kinds in one package.
    info.compress_type = zipfile.ZIP_DEFLATED if deflate and kind == "file" and size > 32 else zipfile.ZIP_STORED
    return info


class Unseekable(io.RawIOBase):
    """A stream zipfile cannot seek back in: it then writes data descriptors."""

    def __init__(self):
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)


def write_zip(entries, deflate=True, descriptors=False):
    if descriptors:
        out = Unseekable()
        target = out
    else:
        target = io.BytesIO()
    with zipfile.ZipFile(target, "w") as z:
        for name, data, kind in entries:
            z.writestr(zip_info(name, kind, len(data), deflate), data)
    return bytes(out.data) if descriptors else target.getvalue()


def write_zip64(entries):
    """A ZIP64 archive written by hand: zipfile only uses ZIP64 records past
    4 GB. Every central record carries its sizes and offset in a ZIP64 extra
    field (0xFFFFFFFF in the 32-bit fields), and the end is a ZIP64 end
    record, its locator and a classic end record pointing at them."""
    body = bytearray()
    central = bytearray()
    for name, data, kind in entries:
        raw = name.encode()
        method = 8 if kind == "file" and len(data) > 32 else 0
        stored = zlib.compress(data)[2:-4] if method == 8 else data
        crc = zlib.crc32(data)
        offset = len(body)
        local_extra = struct.pack("<HHQQ", 1, 16, len(data), len(stored))
        body += struct.pack("<IHHHHHIIIHH", 0x04034b50, 45, 0x800, method, 0, 0x5c21, crc,
                            0xFFFFFFFF, 0xFFFFFFFF, len(raw), len(local_extra)) + raw + local_extra + stored
        attr = {"folder": FOLDER_ATTR, "link": LINK_ATTR}.get(kind, FILE_ATTR)
        extra = struct.pack("<HHQQQ", 1, 24, len(data), len(stored), offset)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 0x031E, 45, 0x800, method, 0, 0x5c21, crc,
                               0xFFFFFFFF, 0xFFFFFFFF, len(raw), len(extra), 0, 0, 0, attr, 0xFFFFFFFF) + raw + extra
    cd_offset = len(body)
    end64_offset = cd_offset + len(central)
    count = len(entries)
    end64 = struct.pack("<IQHHIIQQQQ", 0x06064b50, 44, 0x031E, 45, 0, 0, count, count, len(central), cd_offset)
    locator = struct.pack("<IIQI", 0x07064b50, 0, end64_offset, 1)
    end = struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    return bytes(body + central + end64 + locator + end)


def with_raw_name(zip_bytes, old, new):
    """Replaces an entry name's bytes in the local and central headers (same
    length), for names zipfile would not write: code page 437 without the
    UTF-8 flag."""
    assert len(old) == len(new)
    return zip_bytes.replace(old, new)


def packages():
    seeds = {}
    seeds["product.zip"] = write_zip(product())
    seeds["product-stored.zip"] = write_zip(product(link=False), deflate=False)
    seeds["product-data-descriptors.zip"] = write_zip(product(), descriptors=True)
    seeds["product-zip64.zip"] = write_zip64(product()[:8] + product()[19:24])
    seeds["empty.zip"] = write_zip([])

    # Names that need care, one per package below the library: the
    # extraction stops at the first refused entry, so each gets its own.
    metadata = product(link=False)[:6] + [("ContentLibrary/", b"", "folder")]
    risky = {
        "backslash": [("ContentLibrary/Sub\\Deep.lumbra", b"backslash", "file")],
        "dot-dot": [("ContentLibrary/../Outside.lumbra", b"dot dot", "file")],
        "tilde": [("ContentLibrary/~/Home.lumbra", b"tilde", "file")],
        "leading-slash": [("ContentLibrary//Root.lumbra", b"slash", "file")],
        "case": [("ContentLibrary/Hall.LUMBRA", b"case", "file"), ("ContentLibrary/hall.lumbra", b"case", "file")],
        "file-before-folder": [("ContentLibrary/Late/File.lumbra", b"early", "file"), ("ContentLibrary/Late/", b"", "folder")],
        "link-up": [("ContentLibrary/Up.lumbra", b"../Outside.lumbra", "link")],
        "link-home": [("ContentLibrary/Home.lumbra", b"~", "link")],
        "link-then-file": [("ContentLibrary/Dir", b".", "link"), ("ContentLibrary/Dir/x.lumbra", b"through the link", "file")],
        "utf8-name": [("ContentLibrary/Caf\u00e9.lumbra", b"utf-8 name", "file")],
    }
    for name, entries in risky.items():
        seeds["risky-%s.zip" % name] = write_zip(metadata + entries)
    # "Caf\x82" as code page 437 writes it, without the UTF-8 flag: not UTF-8.
    cp437 = write_zip(metadata + [("ContentLibrary/CafX.lumbra", b"cp437 name", "file")])
    seeds["cp437-name.zip"] = with_raw_name(cp437, b"CafX.lumbra", b"Caf\x82.lumbra")
    # A product name that is not UTF-8 goes into the AAX item's prefix.
    seeds["cp437-product-name.zip"] = with_raw_name(write_zip(product("LumbX", link=False, name_text=b"Lumb\x82")),
                                                    b"LumbX", b"Lumb\x82")
    return seeds


def entry_paths():
    def seed(prefix, name, link=None):
        data = bytes([prefix]) + name
        return data + (b"\0" + link if link is not None else b"")

    return {
        "file.bin": seed(0, b"Hall.lumbra"),
        "folder.bin": seed(0, b"Sub/"),
        "nested.bin": seed(1, b"Contents/x64/Lumbra.aaxplugin"),
        "spaced-prefix.bin": seed(2, b"Contents/Win32/"),
        "link.bin": seed(0, b"Alias.lumbra", b"Hall.lumbra"),
        "link-as-prefix.bin": seed(3, b"x.lumbra", b"AAX/Lumbra.aaxplugin/"),
        "dot-segments.bin": seed(0, b"a/./b/../c"),
        "backslashes.bin": seed(0, b"a\\b\\c.lumbra"),
        "leading-separator.bin": seed(1, b"/Contents/"),
        "drive-letter.bin": seed(0, b"C:x.lumbra"),
        "utf8.bin": seed(0, "H\u00e4ll\u00e9 \u4e2d.lumbra".encode()),
        "link-dot-dot.bin": seed(0, b"Up.lumbra", b".."),
    }


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")
    for folder, seeds in (("packages", packages()), ("entry-paths", entry_paths())):
        path = os.path.join(out, folder)
        os.makedirs(path, exist_ok=True)
        for name, data in sorted(seeds.items()):
            with open(os.path.join(path, name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
