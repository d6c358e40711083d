"""Runs every block of the documentation pages marked <!-- run: NAME -->
(the getting-started and command-line pages), exactly as written, against
an installed prefix, in a fresh copy of the examples and data, and checks
that each says what it should.

usage: run_readme.py PAGE[,PAGE...] SOURCE_DIR PREFIX WORK_DIR [--path-first DIR] [--skip NAME ...]

--path-first puts DIR first on PATH (the python3 with NumPy, where another
one would be found first).
"""
import os
import re
import shutil
import subprocess
import sys

# What each block's output must contain.
EXPECT = {
    "c": "C example: all checks passed",
    "cpp": "C++ example: all checks passed",
    "fortran-module": "Fortran example (module): all checks passed",
    "fortran-77": "Fortran 77 example: all checks passed",
    "python": "Python example: all checks passed",
    "r": "R example: all checks passed",
    "cli": "refused, status 1",
}


def blocks(pages):
    found = []
    for page in pages.split(","):
        text = open(page, encoding="utf-8").read()
        found += re.findall(r"<!-- run: ([\w-]+) -->\n```sh\n(.*?)```", text, re.S)
    return found


def main(readme, source, prefix, work, *rest):
    skip = set(rest[rest.index("--skip") + 1:]) if "--skip" in rest else set()
    first = rest[rest.index("--path-first") + 1] if "--path-first" in rest else None
    found = blocks(readme)
    names = [name for name, _ in found]
    if sorted(names) != sorted(EXPECT):
        print(f"the pages' run blocks {names} do not match the expected {sorted(EXPECT)}")
        return 1
    failed = 0
    for name, script in found:
        if name in skip:
            print(f"== {name}: skipped")
            continue
        here = os.path.join(work, name)
        shutil.rmtree(here, ignore_errors=True)
        for folder in ("examples", "data", "r", "include", "smoothing", "band", "kernels"):
            shutil.copytree(os.path.join(source, folder), os.path.join(here, folder))
        os.makedirs(os.path.join(here, "rlib"))
        env = dict(os.environ, PREFIX=os.path.abspath(prefix), R_LIBS=os.path.join(here, "rlib"))
        if first:
            env["PATH"] = first + os.pathsep + env.get("PATH", "")
        for variable in ("LD_LIBRARY_PATH", "PYTHONPATH", "PKG_CONFIG_PATH", "VARNEX_LIBRARY"):
            env.pop(variable, None)
        run = subprocess.run(["bash", "-euo", "pipefail", "-c", script], cwd=here, env=env, capture_output=True,
                             text=True)
        output = run.stdout + run.stderr
        ok = run.returncode == 0 and EXPECT[name] in output
        print(f"== {name}: {'ok' if ok else 'FAILED'}")
        if not ok:
            failed += 1
            print(script)
            print(output)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
