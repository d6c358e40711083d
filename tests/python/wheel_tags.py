"""Checks that a wheel's tags hold for what it contains: the interpreter and
ABI tags py3-none exactly when it holds no compiled Python extension, the
platform tag manylinux_X_Y_<arch> for this machine's architecture, and every
ELF file in it needing no GLIBC_ symbol version newer than X.Y and no library
outside the manylinux set. The tags of the file name and of WHEEL agree.

usage: wheel_tags.py READELF WHEEL
"""
import os
import platform
import re
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from glibc_floor import needs  # noqa: E402

# The libraries a manylinux wheel may rely on the system for (PEP 600).
MANYLINUX_LIBRARIES = {"libc.so.6", "libm.so.6", "libdl.so.2", "librt.so.1", "libpthread.so.0", "libgcc_s.so.1",
                       "libstdc++.so.6", "ld-linux-x86-64.so.2", "ld-linux-aarch64.so.1", "libutil.so.1"}


def main(readelf, wheel):
    name = os.path.basename(wheel)
    match = re.fullmatch(r"varnex-[^-]+-(?P<py>[^-]+)-(?P<abi>[^-]+)-(?P<plat>[^-]+)\.whl", name)
    assert match, f"{name} is not a wheel file name"
    with zipfile.ZipFile(wheel) as archive:
        members = archive.namelist()
        wheel_file = next(m for m in members if m.endswith(".dist-info/WHEEL"))
        tags = re.findall(r"^Tag: (\S+)$", archive.read(wheel_file).decode(), re.M)
        expected = {f"{py}-{abi}-{plat}" for py in match["py"].split(".") for abi in match["abi"].split(".")
                    for plat in match["plat"].split(".")}
        assert set(tags) == expected, f"WHEEL says {tags}, the file name {sorted(expected)}"
        extensions = [m for m in members if re.search(r"\.(cpython-[^/]*|abi3)\.so$", m)]
        if extensions:
            assert match["py"].startswith("cp") and match["abi"] != "none", f"{name} holds extensions {extensions}"
        else:
            assert (match["py"], match["abi"]) == ("py3", "none"), f"{name}: no extension, yet {match['py']}-" \
                                                                 f"{match['abi']}"
        plat = re.fullmatch(r"manylinux_(\d+)_(\d+)_(\w+)", match["plat"])
        assert plat, f"{name}: platform tag {match['plat']} is not manylinux_X_Y_<arch>"
        assert plat[3] == platform.machine(), f"{name} is for {plat[3]}, this machine is {platform.machine()}"
        floor = (int(plat[1]), int(plat[2]))
        with tempfile.TemporaryDirectory() as here:
            elves = []
            for member in members:
                path = archive.extract(member, here)
                with open(path, "rb") as f:
                    if f.read(4) == b"\x7fELF":
                        elves.append((member, path))
            assert elves, f"{name} holds no shared object"
            for member, path in elves:
                highest = max(needs(readelf, path), default=(2, 0))
                assert highest <= floor, f"{member} needs GLIBC_{'.'.join(map(str, highest))}, the tag says " \
                                         f"{floor[0]}.{floor[1]}"
                dynamic = subprocess.run([readelf, "--dynamic", "--wide", path], check=True, capture_output=True,
                                         text=True).stdout
                libraries = set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", dynamic))
                assert libraries <= MANYLINUX_LIBRARIES, f"{member} needs {sorted(libraries - MANYLINUX_LIBRARIES)}"
                print(f"{member}: GLIBC_{'.'.join(map(str, highest))} at most, needs {sorted(libraries) or 'nothing'}")
    print(f"{name}: the tags hold for what it holds")


if __name__ == "__main__":
    main(*sys.argv[1:3])
