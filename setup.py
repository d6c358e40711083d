"""The Python package with the library inside: building it (pip install .,
python3 -P -m build) runs CMake to build libvarnex.so.1 and puts the
library next to the module, where the module looks first. The version is
the one in include/varnex.h.

The wheel holds no Python extension (the module loads the library with
ctypes), so it is for any Python 3 and any ABI: py3-none. Its platform tag
is manylinux_X_Y_<arch>, X.Y the newest glibc symbol version the library
needs (at least 2.17, the oldest tag there is), read from the built library
with readelf; without readelf the plain linux_<arch> tag says nothing about
the glibc."""
import os
import platform
import re
import shutil
import subprocess

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

ROOT = os.path.dirname(os.path.abspath(__file__))


def version():
    with open(os.path.join(ROOT, "include", "varnex.h"), encoding="utf-8") as header:
        return re.search(r'#define VARNEX_VERSION "([^"]+)"', header.read()).group(1)


def glibc_floor(library):
    """The newest GLIBC_ version the ELF file needs, as (major, minor), or
    None where readelf is missing."""
    readelf = shutil.which("readelf")
    if not readelf:
        return None
    out = subprocess.run([readelf, "--version-info", "--wide", library], check=True, capture_output=True,
                         text=True).stdout
    needs = out.split("Version needs section", 1)[1] if "Version needs section" in out else ""
    versions = [tuple(int(part) for part in v.split(".")[:2]) for v in re.findall(r"Name: GLIBC_([0-9.]+)", needs)]
    return max(versions, default=(2, 17))


def platform_tag(library):
    arch = platform.machine()
    floor = glibc_floor(library)
    if floor is None:
        return f"linux_{arch}"
    major, minor = max(floor, (2, 17))
    return f"manylinux_{major}_{minor}_{arch}"


BUILT_LIBRARY = []


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        build = os.path.join(ROOT, "build", "python-wheel")
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(["cmake", "-S", ROOT, "-B", build, *generator, "-DCMAKE_BUILD_TYPE=Release",
                        "-DVARNEX_BUILD_TESTS=OFF", "-DVARNEX_BUILD_BENCH=OFF", "-DVARNEX_BUILD_EXAMPLES=OFF",
                        "-DVARNEX_BUILD_TOOLS=OFF"],
                       check=True)
        subprocess.run(["cmake", "--build", build, "--target", "varnex"], check=True)
        package = os.path.join(self.build_lib, "varnex")
        os.makedirs(package, exist_ok=True)
        # The file itself under its SONAME, which is what the module loads.
        library = os.path.join(package, "libvarnex.so.1")
        shutil.copyfile(os.path.realpath(os.path.join(build, "libvarnex.so.1")), library)
        if shutil.which("strip"):  # the build keeps debug information for the ABI check; users need none
            subprocess.run(["strip", "--strip-debug", library], check=True)
        with open(os.path.join(package, "_version.py"), "w", encoding="utf-8") as out:
            out.write(f'__version__ = "{version()}"\n')
        BUILT_LIBRARY.append(library)


try:
    from wheel.bdist_wheel import bdist_wheel
except ImportError:  # no wheel package: pip install . still works
    bdist_wheel = None

COMMANDS = {"build_py": BuildWithLibrary}
if bdist_wheel is not None:
    class WheelForAnyPython(bdist_wheel):
        def get_tag(self):
            return "py3", "none", platform_tag(BUILT_LIBRARY[-1])

    COMMANDS["bdist_wheel"] = WheelForAnyPython


class BinaryDistribution(Distribution):
    """The wheel carries a shared library: it is for one platform, installed
    to platlib."""

    def has_ext_modules(self):
        return True


setup(version=version(), cmdclass=COMMANDS, distclass=BinaryDistribution)
