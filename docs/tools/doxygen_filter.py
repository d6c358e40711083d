"""Doxygen's input filter for the public headers: their comments are plain
C and C++ comments, the one home of each routine's contract, written to be
read in the header. This makes doxygen read them as documentation, as they
stand: each comment block just above a declaration becomes that
declaration's description (a C block kept verbatim, since its argument
tables are aligned by hand), the header's first comment the file's. Nothing
else changes, so line numbers stay the same.

usage: doxygen_filter.py HEADER   (doxygen's INPUT_FILTER; prints the filtered file)
"""
import re
import sys


def filter_c(lines):
    out = list(lines)
    first = True
    i = 0
    while i < len(out):
        if out[i].startswith("/*") and not out[i].startswith("/**"):
            end = i
            while "*/" not in out[end]:
                end += 1
            block = out[i:end + 1]
            after = next((line for line in out[end + 1:] if line.strip()), "")
            separator = re.match(r"/\* -+ ", out[i])
            if first and i == 0:
                out[i] = "/** \\file" + out[i][2:]
            elif not separator and (after.startswith("VARNEX_API") or i == 0):
                # The contract: verbatim, as aligned in the header (the
                # comment's own " * " margin taken off).
                out[i] = "/** \\verbatim" + out[i][2:]
                for k in range(i + 1, end):
                    out[k] = re.sub(r"^ \* ?", "", out[k]) if out[k] != " *" else ""
                out[end] = out[end].replace("*/", "\\endverbatim */")
            first = False
            i = end + 1 if block else i + 1
        else:
            i += 1
    return out


def filter_cpp(lines):
    """Every // comment a /// one (doxygen takes those above a declaration
    and ignores those in a body), and the first comment the file's."""
    out = ["/// \\file"]
    for line in lines:
        stripped = line.lstrip()
        if stripped.startswith("//") and not stripped.startswith("///"):
            line = line[:len(line) - len(stripped)] + "///" + stripped[2:]
        out.append(line)
    return out


def main(path):
    with open(path, encoding="utf-8") as source:
        lines = source.read().split("\n")
    lines = filter_c(lines) if path.endswith(".h") else filter_cpp(lines)
    sys.stdout.write("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1])
