"""The Python package with the library inside: building it (pip install .,
python3 -P -m build) runs CMake to build libvarnex.so.1 and the compiled
loops (varnex._ufuncs, for the Python that runs the build) and puts both
in the package, where the module looks first. The version is the one in
include/varnex.h.

The wheel holds a CPython extension, so it is for this Python's version and
ABI: cp3X-cp3X. (Where the loops cannot be built, for want of Python's or
NumPy's headers, the package runs its ctypes loops, and the wheel is for any
Python 3: py3-none.) Its platform tag is manylinux_X_Y_<arch>, X.Y the
newest glibc symbol version its binaries need (at least 2.17, the oldest
tag there is), read from them with readelf; without readelf the plain
linux_<arch> tag says nothing about the glibc."""
import os
import platform
import re
import shutil
import subprocess
import sys
import sysconfig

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


def platform_tag(binaries):
    arch = platform.machine()
    floors = [glibc_floor(binary) for binary in binaries]
    if None in floors:
        return f"linux_{arch}"
    major, minor = max(floors + [(2, 17)])
    return f"manylinux_{major}_{minor}_{arch}"


BUILT_BINARIES = []


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        build = os.path.join(ROOT, "build", "python-wheel")
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(["cmake", "-S", ROOT, "-B", build, *generator, "-DCMAKE_BUILD_TYPE=Release",
                        "-DVARNEX_BUILD_TESTS=OFF", "-DVARNEX_BUILD_BENCH=OFF", "-DVARNEX_BUILD_EXAMPLES=OFF",
                        "-DVARNEX_BUILD_TOOLS=OFF", f"-DVARNEX_PYTHON={sys.executable}"],
                       check=True)
        subprocess.run(["cmake", "--build", build, "--target", "varnex"], check=True)
        # The loops, where CMake found this Python's headers and NumPy's.
        loops_built = subprocess.run(["cmake", "--build", build, "--target", "varnex_python_ufuncs"]).returncode == 0
        package = os.path.join(self.build_lib, "varnex")
        os.makedirs(package, exist_ok=True)
        # The file itself under its SONAME, which is what the module loads.
        library = os.path.join(package, "libvarnex.so.1")
        shutil.copyfile(os.path.realpath(os.path.join(build, "libvarnex.so.1")), library)
        if shutil.which("strip"):  # the build keeps debug information for the ABI check; users need none
            subprocess.run(["strip", "--strip-debug", library], check=True)
        with open(os.path.join(package, "_version.py"), "w", encoding="utf-8") as out:
            out.write(f'__version__ = "{version()}"\n')
        BUILT_BINARIES.append(library)
        if loops_built:
            name = "_ufuncs" + sysconfig.get_config_var("EXT_SUFFIX")
            loops = os.path.join(package, name)
            shutil.copyfile(os.path.join(build, "python", "varnex", name), loops)
            BUILT_BINARIES.append(loops)


try:
    from wheel.bdist_wheel import bdist_wheel
except ImportError:  # no wheel package: pip install . still works
    bdist_wheel = None

COMMANDS = {"build_py": BuildWithLibrary}
if bdist_wheel is not None:
    class WheelTags(bdist_wheel):
        def get_tag(self):
            plat = platform_tag(BUILT_BINARIES)
            if not any(os.path.basename(b).startswith("_ufuncs") for b in BUILT_BINARIES):
                return "py3", "none", plat
            python = f"cp{sys.version_info[0]}{sys.version_info[1]}"
            return python, python + sys.abiflags, plat

    COMMANDS["bdist_wheel"] = WheelTags


class BinaryDistribution(Distribution):
    """The wheel carries a shared library: it is for one platform, installed
    to platlib."""

    def has_ext_modules(self):
        return True


setup(version=version(), cmdclass=COMMANDS, distclass=BinaryDistribution)
