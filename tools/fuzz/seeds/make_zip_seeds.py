#!/usr/bin/env python3
# Writes the zip seeds of fuzz_unzip: small valid archives and the hostile kinds the unpacker
# must refuse. Run from this folder; the outputs are committed so a fuzz run needs no Python.
import io
import zipfile

def archive(name, entries, method=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        for entry in entries:
            if isinstance(entry, zipfile.ZipInfo):
                z.writestr(entry, b"link-target" if entry.filename.startswith("link") else b"")
            else:
                path, data = entry
                z.writestr(path, data)
    with open("zip/" + name, "wb") as f:
        f.write(buf.getvalue())

def symlink(name):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = (0o120777 << 16)
    return info

def executable(name):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = (0o100755 << 16)
    return info

archive("valid.zip", [("Keystead/readme.txt", b"hello\n"), ("Keystead/bin/tool", b"\x7fELF" + b"\0" * 60)])
archive("stored.zip", [("a.txt", b"plain stored data")], zipfile.ZIP_STORED)
archive("folders.zip", [("dir/", b""), ("dir/sub/", b""), ("dir/sub/f", b"x")])
archive("executable.zip", [executable("run.sh")])
archive("empty.zip", [])
archive("dotdot.zip", [("../escape.txt", b"out")])
archive("absolute.zip", [("/tmp/abs.txt", b"out")])
archive("backslash.zip", [("..\\win.txt", b"out")])
archive("drive.zip", [("C:/x.txt", b"out")])
archive("duplicate.zip", [("same.txt", b"1"), ("same.txt", b"2")])
archive("symlink.zip", [symlink("link"), ("link/after.txt", b"through the link")])
# More than the fuzz target lets out.
archive("bomb.zip", [("zeros.bin", b"\0" * (6 << 20))])

# A valid archive with its CRC damaged, and one cut short.
data = bytearray(open("zip/stored.zip", "rb").read())
crc_at = 14  # local header: CRC-32 after signature, version, flags, method, time, date
data[crc_at] ^= 0xFF
open("zip/badcrc.zip", "wb").write(bytes(data))
valid = open("zip/valid.zip", "rb").read()
open("zip/truncated.zip", "wb").write(valid[: len(valid) // 2])
