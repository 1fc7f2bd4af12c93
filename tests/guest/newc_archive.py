#!/usr/bin/env python3
"""Writes the tree under DIR as an initramfs: a cpio archive in the kernel's
newc format, everything owned by root, with the /dev/console node the kernel
opens for /init. Making that node needs no root rights this way.

Usage: newc_archive.py DIR OUT"""

import os
import stat
import sys


def header(out, ino, mode, size, name, rdev=(0, 0), nlink=1):
    fields = [ino, mode, 0, 0, nlink, 0, size, 0, 0, rdev[0], rdev[1], len(name) + 1, 0]
    out.write(b"070701" + b"".join(b"%08X" % f for f in fields))
    out.write(name.encode() + b"\0")
    pad(out)


def pad(out):
    out.write(b"\0" * (-out.tell() % 4))


def entry(out, ino, name, data, mode, **kw):
    header(out, ino, mode, len(data), name, **kw)
    out.write(data)
    pad(out)


def main(top, path):
    with open(path, "wb") as out:
        ino = 1
        for root, dirs, files in os.walk(top):
            dirs.sort()
            for name in dirs + sorted(files):
                full = os.path.join(root, name)
                rel = os.path.relpath(full, top)
                st = os.lstat(full)
                if stat.S_ISLNK(st.st_mode):
                    data = os.readlink(full).encode()
                elif stat.S_ISREG(st.st_mode):
                    with open(full, "rb") as f:
                        data = f.read()
                else:
                    data = b""
                entry(out, ino, rel, data, st.st_mode)
                ino += 1
        entry(out, ino, "dev", b"", stat.S_IFDIR | 0o755)
        entry(out, ino + 1, "dev/console", b"", stat.S_IFCHR | 0o600, rdev=(5, 1))
        entry(out, 0, "TRAILER!!!", b"", 0, nlink=1)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
