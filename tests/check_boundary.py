"""Checks what the built shared library shows to the dynamic linker: exactly
the eleven routines, nothing of the C++ runtime, nothing needed at run time
beyond the C library, and its SONAME.

usage: check_boundary.py path/to/libvarnex.so.1 nm readelf [--needed-only]

With --needed-only (the sanitizer builds, whose instrumented code imports
the sanitizers' entry points from the program that loads it), only what the
library needs at run time and its SONAME are checked.
"""
import subprocess
import sys

EXPORTS = {"amed3_", "med3r_", "split_", "hann_", "smooth_", "dgbfa_", "dgbsl_",
           "daxpy_", "ddot_", "dscal_", "idamax_"}
# What a shared object built by this toolchain may import from the C library:
# the memory copies, the toolchain's weak symbols, and the stack protector's
# report (distribution builds harden). The processor's features come from
# libgcc's record, linked in.
ALLOWED_IMPORTS = {"memcpy", "memmove", "memset", "__cxa_finalize", "_ITM_registerTMCloneTable",
                   "_ITM_deregisterTMCloneTable", "__gmon_start__", "__stack_chk_fail"}


def run(*cmd):
    return subprocess.run(cmd, check=True, capture_output=True, text=True).stdout


def main(lib, nm, readelf, needed_only=False):
    problems = []
    defined = {}
    for line in [] if needed_only else run(nm, "-D", "--defined-only", lib).splitlines():
        address, kind, name = line.split()
        if kind == "A":  # the version node
            if name != "VARNEX_1":
                problems.append(f"unexpected absolute symbol {name}")
            continue
        defined[name.split("@")[0]] = kind
    if not needed_only and set(defined) != EXPORTS:
        problems.append(f"defined symbols {sorted(defined)} are not exactly {sorted(EXPORTS)}")
    problems += [f"{name} is not a function (type {kind})" for name, kind in defined.items() if kind != "T"]

    imports = set() if needed_only else {
        line.split()[-1].split("@")[0] for line in run(nm, "-D", "--undefined-only", lib).splitlines()}
    unexpected = imports - ALLOWED_IMPORTS
    if unexpected:
        problems.append(f"imports beyond the C library's basics: {sorted(unexpected)}")

    dynamic = run(readelf, "-d", lib)
    needed = [line.split("[")[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line]
    # A build whose copies the compiler made inline may need no C library at
    # all (s390x): nothing, or libc.so.6 alone.
    if needed not in ([], ["libc.so.6"]):
        problems.append(f"NEEDED entries {needed}, wanted only libc.so.6")
    if "Library soname: [libvarnex.so.1]" not in dynamic:
        problems.append("SONAME is not libvarnex.so.1")
    if "TEXTREL" in dynamic:
        problems.append("text relocations")

    for p in problems:
        print("FAIL:", p)
    if not problems:
        what = "" if needed_only else "exactly the eleven routines, "
        print(f"{lib}: {what}needs {' '.join(needed) or 'nothing'} at run time")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4], needed_only="--needed-only" in sys.argv[4:]))
