"""The Python package with the library inside: building it (pip install .,
python3 -m build --wheel) runs CMake to build libvarnex.so.1 and puts the
library next to the module, where the module looks first. The version is
the one in include/varnex.h."""
import os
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


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        build = os.path.join(ROOT, "build", "python-wheel")
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(["cmake", "-S", ROOT, "-B", build, *generator, "-DCMAKE_BUILD_TYPE=Release",
                        "-DVARNEX_BUILD_TESTS=OFF", "-DVARNEX_BUILD_BENCH=OFF", "-DVARNEX_BUILD_EXAMPLES=OFF"],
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


class BinaryDistribution(Distribution):
    """The wheel carries a shared library: it is for one platform."""

    def has_ext_modules(self):
        return True


setup(version=version(), cmdclass={"build_py": BuildWithLibrary}, distclass=BinaryDistribution)
