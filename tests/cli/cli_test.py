"""The command-line tool end to end: its numbers are the library's, bit for
bit, read and written exactly; every input it cannot read right is refused
with the line named, a nonzero status and nothing written; outputs are
replaced only when the run succeeds, and only where they are regular files.

usage: cli_test.py VARNEX_TOOL SERIES_BITS_PROGRAM NILE_BITS_PROGRAM data/nile.csv WORK_DIR FAIL_CALLS_LIBRARY
"""
import os
import random
import re
import resource
import shutil
import signal
import stat
import struct
import subprocess
import sys
import time
import unittest
from decimal import Decimal, getcontext

TOOL, SERIES_BITS, NILE_BITS, NILE, WORK, FAIL_CALLS = sys.argv[1:7]
del sys.argv[1:7]
getcontext().prec = 1500  # every float's decimal expansion, and sums of two, exactly


def run(*args, stdin=b"", **kw):
    if isinstance(stdin, str):
        stdin = stdin.encode()
    r = subprocess.run([TOOL, *args], input=stdin, capture_output=True, **kw)
    r.out, r.err = r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")
    return r


def path(name, content=None):
    p = os.path.join(WORK, name)
    if content is not None:
        with open(p, "wb") as f:
            f.write(content.encode() if isinstance(content, str) else content)
    return p


def read(name):
    with open(name) as f:
        return f.read()


def well_formed(svg):
    """The chart parsed by an XML parser (which refuses what is not
    well-formed): its root."""
    import xml.etree.ElementTree as ElementTree
    return ElementTree.parse(svg).getroot()


def value_of(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def nearest_bits(text):
    """The float32 nearest to a decimal text, ties to even, by exact arithmetic."""
    t = text.strip()
    if t in ("inf", "-inf"):
        return 0x7F800000 | (0x80000000 if t[0] == "-" else 0)
    d = Decimal(t)
    sign = 0x80000000 if d.is_signed() else 0
    d = abs(d)
    guess = struct.unpack("<I", struct.pack("<f", min(float(d), 3.4028234663852886e38)))[0]
    best = None
    for b in (guess - 1, guess, guess + 1):
        if 0 <= b <= 0x7F7FFFFF:
            key = (abs(Decimal(value_of(b)) - d), b & 1)
            if best is None or key < best[0]:
                best = (key, b)
    return best[1] | sign


def library(routine, bits, arg=None):
    """The routine from C, on float bit patterns."""
    args = [SERIES_BITS, routine] + ([str(arg)] if arg is not None else [])
    out = subprocess.run(args, input="".join(f"{b:08X}\n" for b in bits), capture_output=True, text=True,
                         check=True).stdout.split("\n")
    return [line.split() for line in out if line]


def column(csv_text, name, sep=","):
    lines = csv_text.splitlines()
    k = lines[0].split(sep).index(name)
    return [line.split(sep)[k] for line in lines[1:]]


class Reading(unittest.TestCase):
    """Each row: input bytes, arguments, exit status, standard output (exact)
    or the message on standard error."""

    def test_inputs_people_have(self):
        big = "9" * 50_000_000
        cases = [
            # byte-order mark, with and without a header
            (b"\xef\xbb\xbf1\n2\n3\n", ["hann"], 0, "1,1\n2,2\n3,3\n"),  # headerless in, headerless out
            (b"\xef\xbb\xbfflow\n1\n2\n3\n", ["hann", "--column", "flow"], 0, "flow,flow_hann\n1,1\n2,2\n3,3\n"),
            # line ends: CR only, CRLF, no final one; blank lines anywhere; the
            # output has the input's own line end
            (b"a\r1\r2\r3\r", ["hann"], 0, "a,a_hann\r1,1\r2,2\r3,3\r"),
            (b"a\r\n0\r\n\r\n4\r\n0", ["hann"], 0, "a,a_hann\r\n0,0\r\n4,2\r\n0,0\r\n"),
            (b"year;flow\r\n1871;1120,5\r\n1872;1160\r\n1873;963\r\n", ["med3r"], 0,
             "year;flow;flow_med3r\r\n1871;1120,5;1120,5\r\n1872;1160;1120,5\r\n1873;963;1120,5\r\n"),
            (b"\n\na\n0\n4\n\n0\n\n\n", ["hann"], 0, "a,a_hann\n0,0\n4,2\n0,0\n"),
            (b"# made by hand\na\n# a comment\n0\n4\n0\n", ["hann"], 0, "a,a_hann\n0,0\n4,2\n0,0\n"),
            # every column kept, quoted fields included, results appended
            (b'date,"note, quoted",v\n2020-01-01,"a ""b""",0\n2020-01-02,"two\nlines",4\n2020-01-03,,0\n', ["hann"], 0,
             'date,"note, quoted",v,v_hann\n2020-01-01,"a ""b""",0,0\n2020-01-02,"two\nlines",4,2\n2020-01-03,,0,0\n'),
            # separators: detected, or given
            (b"t;v\n1;0\n2;4\n3;0\n", ["hann"], 0, "t;v;v_hann\n1;0;0\n2;4;2\n3;0;0\n"),
            (b"t\tv\n1\t0\n2\t4\n3\t0\n", ["hann"], 0, "t\tv\tv_hann\n1\t0\t0\n2\t4\t2\n3\t0\t0\n"),
            (b"t|v\n1|0\n2|4\n3|0\n", ["hann", "--delimiter", "|"], 0, "t|v|v_hann\n1|0|0\n2|4|2\n3|0|0\n"),
            (b"a;b,c\n1;2,3\n", ["hann", "--delimiter", ";", "--column", "a"], 0, "a;b,c;a_hann\n1;2,3;1\n"),
            (b"a;b,c\n1;2,3\n", ["hann"], 0, "a;b,c,c_hann\n1;2,3,3\n"),  # a tie: the comma
            # several columns, by name and by number; headerless names
            (b"a,b\n0,8\n4,0\n0,8\n", ["hann", "--column", "b", "--column", "1"], 0,
             "a,b,b_hann,a_hann\n0,8,8,0\n4,0,4,2\n0,8,8,0\n"),
            (b"5,0\n6,4\n7,0\n", ["hann", "--column", "2"], 0, "5,0,0\n6,4,2\n7,0,0\n"),
            (("t, " + "n" * 60 + " \n1,0\n").encode(), ["hann", "--column", "n" * 60], 0,
             "t, " + "n" * 60 + " ," + "n" * 60 + "_hann\n1,0,0\n"),
            # numbers: as written where unchanged, the nearest float, the shortest text
            (b"v\n0.2286\n0.2286\n", ["hann"], 0, "v,v_hann\n0.2286,0.2286\n0.2286,0.2286\n"),
            (b"v\n1.00000005960464477550\n", ["hann"], 0, "v,v_hann\n1.00000005960464477550,1.0000001\n"),
            (b"v\n3.4028235e38\n3.40282347e+38\n-3.4028235e38\n", ["hann"], 0,
             "v,v_hann\n3.4028235e38,3.4028235e+38\n3.40282347e+38,1.7014117e+38\n-3.4028235e38,-3.4028235e+38\n"),
            (b"v\n1e-45\n-0\n+2\n", ["hann"], 0, "v,v_hann\n1e-45,1e-45\n-0,0.5\n+2,2\n"),
            (b"v\ninf\n-inf\ninf\n", ["hann"], 0, "v,v_hann\ninf,inf\n-inf,nan\ninf,inf\n"),
            (b"v\n1e-50\n", ["hann"], 0, "v,v_hann\n1e-50,0\n"),
            # missing values left out on request, their results left empty
            (b"v\n0\nNA\n4\n\n0\nnan\n", ["hann", "--na", "omit"], 0, "v,v_hann\n0,0\nNA,\n4,2\n0,0\nnan,\n"),
            (b"v\n,\n", ["hann", "--na=omit"], 1, "varnex: standard input, line 2: 2 fields where the header has 1"),
            (b"v\nNA\n", ["smooth", "--na", "omit"], 0, "v,v_smooth\nNA,\n"),
            (b"flow\n", ["hann"], 0, "flow,flow_hann\n"),  # a header alone: a header alone
            (b"flow\n#\n   \n", ["hann"], 0, "flow,flow_hann\n"),
            # headers: declared, or found; numbers as column names (years)
            (b"1990,1991\n1,2\n3,4\n5,6\n", ["hann", "--header", "yes"], 0,
             "1990,1991,1991_hann\n1,2,2\n3,4,4\n5,6,6\n"),
            (b"a,b\n1,2\n", ["hann", "--header", "no", "--column", "1"], 1,
             "varnex: standard input, line 1: column 1: 'a' is not a number"),
            (b"1,2\n0,4\n1,0\n", ["hann", "--header", "auto"], 0, "1,2,2\n0,4,2.5\n1,0,0\n"),
            # result names unique against the file's: smoothing the tool's own output
            (b"flow,flow_smooth\n1,1\n", ["smooth", "--column", "flow"], 0, "flow,flow_smooth,flow_smooth_2\n1,1,1\n"),
            (b"v,v_split,v_mark\n1,1,0\n", ["split", "--column", "v"], 0, "v,v_split,v_mark,v_split_2,v_mark_2\n1,1,0,1,\n"),
            # a record that holds a separator is not blank: its empty fields are missing
            (b"a\tb\n1\t0\n\t\n3\t0\n", ["hann", "--na", "omit"], 0, "a\tb\tb_hann\n1\t0\t0\n\t\t\n3\t0\t0\n"),
            (b"a;b\n1;0\n;\n3;0\n", ["hann", "--na", "omit"], 0, "a;b;b_hann\n1;0;0\n;;\n3;0;0\n"),
            (b"a\tb\n1\t0\n\t\n", ["hann"], 1, "varnex: standard input, line 3: column 'b': empty field"),
            (b"a,b\n1,0\n \t \n3,0\n", ["hann"], 0, "a,b,b_hann\n1,0,0\n3,0,0\n"),  # blank in a comma file
            # decimal commas: found as R's read.csv2 finds them, or declared; written back the same way
            (b"year;flow\n1871;1120\n1872;1160,5\n1873;963,25\n", ["hann"], 0,
             "year;flow;flow_hann\n1871;1120;1120\n1872;1160,5;1101,0625\n1873;963,25;963,25\n"),
            (b"t;x\n1;1,5\n2;4\n3;0,25\n", ["hann", "--decimal", ","], 0, "t;x;x_hann\n1;1,5;1,5\n2;4;2,4375\n3;0,25;0,25\n"),
            (b"t\tx\n1\t1,5\n2\t4\n", ["med3r", "--decimal", ","], 0, "t\tx\tx_med3r\n1\t1,5\t1,5\n2\t4\t4\n"),
            (b"t;x\n1;1.5\n2;3\n3;0\n", ["hann"], 0, "t;x;x_hann\n1;1.5;1.5\n2;3;1.875\n3;0;0\n"),  # points seen
            (b"t;v\n1;1\n2;4\n3;0\n", ["hann"], 0, "t;v;v_hann\n1;1;1\n2;4;2,25\n3;0;0\n"),  # whole numbers: commas
            (b"t;x\n1;1,5\n2;1.5\n", ["hann"], 1,
             "varnex: standard input, line 3: column 'x': '1.5' is not a number (numbers take ',' as the decimal mark here)"),
            (b"t,x\n1,2\n", ["hann", "--decimal", ","], 2, "varnex: --decimal , needs a separator other than ','"),
            (b"a,a,b\n1,2,3\n", ["hann", "--column", "a"], 1,
             "varnex: standard input, line 1: 'a' names columns 1 and 2; give the column's number"),
            (b"", ["hann"], 1, "varnex: standard input: the input is empty (no header and no rows)"),
            (b"# only a comment\n\n", ["hann"], 1, "varnex: standard input: the input is empty (no header and no rows)"),
            # refused: the line, the column, the reason; nothing written
            (b"x\n1,5\n2,25\n30,75\n", ["hann"], 1, "varnex: standard input, line 2: 2 fields where the header has 1 "
             "(a decimal comma? numbers take '.', and a field that holds a comma is quoted)"),
            (b"t,x\n1,\"1,5\"\n", ["hann"], 1, "varnex: standard input, line 2: column 'x': '1,5' is not a number "
             "(numbers take '.' as the decimal point; --decimal , reads decimal commas)"),
            (b"a,b\n1,2\n3\n", ["hann"], 1, "varnex: standard input, line 3: 1 fields where the header has 2"),
            (b"x\n2\x0099\n", ["hann"], 1, "varnex: standard input, line 2: a NUL byte: this is not a text file"),
            (b"x\n1e400\n", ["hann"], 1, "varnex: standard input, line 2: column 'x': 1e400 is outside the range of single precision"),
            (b"x\n-1e400\n", ["hann"], 1, "varnex: standard input, line 2: column 'x': -1e400 is outside the range of single precision"),
            (b"x\n1e39\n", ["hann"], 1, "varnex: standard input, line 2: column 'x': 1e39 is outside the range of single precision"),
            (b"x\n3.4028236e38\n", ["hann"], 1, "varnex: standard input, line 2: column 'x': 3.4028236e38 is outside the range of single precision"),
            (("x\n" + big + "\n").encode(), ["hann"], 1,
             "varnex: standard input, line 2: column 'x': 9999999999999999999999999999999999999... is outside the range of single precision"),
            (b"x\n0x10\n", ["hann"], 1, "varnex: standard input, line 2: column 'x': '0x10' is not a number"),
            (b"x\n0x1p3\n", ["hann"], 1, "varnex: standard input, line 2: column 'x': '0x1p3' is not a number"),
            (b"1\n2\nNA\n4\n", ["smooth"], 1, "varnex: standard input, line 3: column 1: 'NA' is not a number "
             "(missing values must be filled or removed first, or left out with --na omit)"),
            (b"a,b\n1,\n", ["hann"], 1, "varnex: standard input, line 2: column 'b': empty field "
             "(missing values must be filled or removed first, or left out with --na omit)"),
            (b"x\nnan\n", ["hann"], 1, "varnex: standard input, line 2: column 'x': 'nan' is not a number "
             "(missing values must be filled or removed first, or left out with --na omit)"),
            (b'x\n"1\n2\n', ["hann"], 1, "varnex: standard input, line 2: a quoted field is not closed"),
            (b'x\n1"2"\n', ["hann"], 1, "varnex: standard input, line 2: a quote inside unquoted field 1"),
            (b"\xff\xfex\x00\n\x00", ["hann"], 1, "varnex: standard input, line 1: the text is UTF-16; save it as UTF-8"),
            (b"a,b\n1,2\n", ["hann", "--column", "c"], 1, "varnex: standard input, line 1: no column named 'c' in the header"),
            (b"a,b\n1,2\n", ["hann", "--column", "3"], 1, "varnex: standard input, line 1: there is no column 3 (the header has 2)"),
            (b"1,2\n", ["hann", "--column", "b"], 1, "varnex: standard input, line 1: no column named 'b': the input has no header"),
            (b"a,b\n1,2\n", ["hann", "--column", "a", "--column", "1"], 2, "varnex: column 'a' is given twice"),
            (b"1,2\n", ["hann", "--column", "2", "--column", "2"], 2, "varnex: column 2 is given twice"),
        ]
        for data, args, status, want in cases:
            with self.subTest(data=data[:60], args=args):
                r = run(*args, stdin=data)
                self.assertEqual(r.returncode, status, r.err)
                if status == 0:
                    self.assertEqual(r.out, want)
                    self.assertEqual(r.err, "")
                else:
                    self.assertEqual(r.out, "")
                    self.assertTrue(r.err.startswith(want), r.err)

    def test_read_failures_give_the_reason(self):
        r = run("smooth", WORK)
        self.assertEqual((r.returncode, r.out, r.err), (1, "", f"varnex: cannot read {WORK}: Is a directory\n"))
        r = run("smooth", path("nosuch.csv"))
        self.assertEqual((r.returncode, r.err), (1, f"varnex: cannot read {path('nosuch.csv')}: No such file or directory\n"))
        # A file that opens but fails to read.
        r = run("smooth", "/proc/self/mem")
        self.assertEqual((r.returncode, r.out, r.err), (1, "", "varnex: cannot read /proc/self/mem: Input/output error\n"))
        r = subprocess.run([TOOL, "smooth"], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                           preexec_fn=lambda: os.close(0))
        self.assertEqual((r.returncode, r.stdout, r.stderr),
                         (1, "", "varnex: cannot read standard input: Bad file descriptor\n"))

    def test_a_stream_is_read_twice_through_its_copy(self):
        # A pipe cannot be read again: the tool keeps its own copy.
        data = "".join(f"{i},{(i * 7919) % 101}\n" for i in range(50000))
        from_file = run("smooth", path("stream.csv", data)).out
        piped = subprocess.run(f"cat {path('stream.csv')} | {TOOL} smooth", shell=True, capture_output=True, text=True)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertEqual(piped.stdout, from_file)
        self.assertEqual(len(from_file.splitlines()), 50000)  # headerless: no header made up


class Numbers(unittest.TestCase):
    def test_nile_is_smooth_from_c(self):
        out = run("smooth", NILE)
        self.assertEqual(out.returncode, 0, out.err)
        lines = out.out.splitlines()
        self.assertEqual(lines[0], "year,flow,flow_smooth")
        want = subprocess.run([NILE_BITS, NILE], capture_output=True, text=True, check=True).stdout.split()
        self.assertEqual([f"{nearest_bits(line.split(',')[2]):08X}" for line in lines[1:]], want)
        self.assertEqual(lines[1].split(",")[:2], ["1871", "1120"])

    def test_routines_and_counts_are_the_library_calls(self):
        random.seed(5)
        values = [random.choice([random.randint(-50, 50), random.random() * 100]) for _ in range(500)]
        text = "v\n" + "".join(f"{v}\n" for v in values)
        bits = [nearest_bits(repr(v)) for v in values]
        for routine, args, arg in [("smooth", [], 2), ("smooth", ["--niter=0"], 0), ("smooth", ["--niter", "3"], 3),
                                   ("med3r", [], 10), ("med3r", ["--maxit", "1"], 1), ("hann", [], None),
                                   ("split", [], None)]:
            with self.subTest(routine=routine, args=args):
                r = run(routine, *args, stdin=text)
                self.assertEqual(r.returncode, 0, r.err)
                want = library(routine, bits, arg)
                got = [f"{nearest_bits(t):08X}" for t in column(r.out, "v_" + routine)]
                self.assertEqual(got, [w[0] for w in want])
                if routine == "split":
                    marks = column(r.out, "v_mark")
                    self.assertEqual(marks, [w[1] if w[1] != "-" else "" for w in want])

    def test_omit_is_the_present_values_end_to_end(self):
        random.seed(11)
        rows, present = [], []
        for i in range(300):
            if random.random() < 0.2:
                rows.append(random.choice(["NA", "nan", "", "NaN"]))
            else:
                v = random.randint(0, 40)
                rows.append(str(v))
                present.append(v)
        data = "t,v\n" + "".join(f"{i},{v}\n" for i, v in enumerate(rows))
        for routine, arg in [("smooth", 2), ("split", None)]:
            r = run(routine, "--na", "omit", stdin=data)
            self.assertEqual(r.returncode, 0, r.err)
            want = iter(library(routine, [nearest_bits(str(v)) for v in present], arg))
            results, marks = column(r.out, "v_" + routine), column(r.out, "v_mark") if routine == "split" else None
            for k, given in enumerate(rows):
                if given in ("NA", "nan", "", "NaN"):
                    self.assertEqual(results[k], "")
                    if marks:
                        self.assertEqual(marks[k], "")
                else:
                    w = next(want)
                    self.assertEqual(f"{nearest_bits(results[k]):08X}", w[0])
                    if marks:
                        self.assertEqual(marks[k], "" if w[1] == "-" else w[1])

    def test_own_output_reads_back_bit_for_bit(self):
        """10^4 floats of every size written as text (the extremes, and
        midpoints of neighbouring floats with a hair above), smoothed, and the
        results smoothed again from the tool's own output."""
        random.seed(2026)
        texts = ["3.4028235e38", "-3.4028235e38", "1e-45", "-1e-45", "0", "-0", "1.17549435e-38"]
        while len(texts) < 10000:
            b = random.getrandbits(31)
            if b >= 0x7F800000:
                continue
            sign = "-" if random.random() < 0.5 else ""
            if len(texts) % 4 == 0 and b < 0x7F7FFFFF:
                mid = (Decimal(value_of(b)) + Decimal(value_of(b + 1))) / 2
                digits = format(mid, "f")
                if len(texts) % 8:  # a hair above the midpoint
                    digits += ("" if "." in digits else ".") + "0000001"
                texts.append(sign + digits)
            else:
                texts.append(sign + repr(value_of(b)))
        bits = [nearest_bits(t) for t in texts]
        first = run("hann", "--column", "v", stdin="v\n" + "\n".join(texts) + "\n")
        self.assertEqual(first.returncode, 0, first.err)
        self.assertEqual(column(first.out, "v"), texts)
        results = column(first.out, "v_hann")
        self.assertEqual([f"{nearest_bits(t):08X}" for t in results], [w[0] for w in library("hann", bits)])
        second = run("hann", "--column", "v_hann", stdin=first.out)
        self.assertEqual(second.returncode, 0, second.err)
        again = [nearest_bits(t) for t in results]
        self.assertEqual([f"{nearest_bits(t):08X}" for t in column(second.out, "v_hann_hann")],
                         [w[0] for w in library("hann", again)])


class CommandLine(unittest.TestCase):
    def test_options(self):
        header = read(os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(NILE))), "include", "varnex.h"))
        version = re.search(r'#define VARNEX_VERSION "([^"]+)"', header).group(1)
        self.assertEqual(run("--version").out, f"varnex {version}\n")
        self.assertIn("usage: varnex smooth|med3r|hann|split", run("--help").out)
        self.assertEqual(run("smooth", "--niter=3", NILE).out, run("smooth", "--niter", "3", NILE).out)
        self.assertEqual(run("smooth", "--", NILE).returncode, 0)
        for args, message in [
            (["smooth3"], "unknown routine 'smooth3'"),
            ([], "no routine given"),
            (["smooth", "--niter"], "--niter needs a value"),
            (["smooth", "--niter", "2.5"], "--niter needs a whole number that fits an int, got '2.5'"),
            (["smooth", "--niter="], "--niter needs a whole number that fits an int, got ''"),
            (["smooth", "--niter", "-2147483649"], "--niter needs a whole number that fits an int, got '-2147483649'"),
            (["med3r", "--maxit", "2147483648"], "--maxit needs a whole number that fits an int, got '2147483648'"),
            (["smooth", "--maxit", "3"], "--maxit does not apply to smooth"),
            (["hann", "--niter", "3"], "--niter does not apply to hann"),
            (["split", "--maxit=1"], "--maxit does not apply to split"),
            (["smooth", "--bogus"], "unknown option '--bogus'"),
            (["smooth", "--na", "drop"], "--na takes fail or omit, got 'drop'"),
            (["smooth", "--delimiter", "."], "--delimiter needs one character"),
            (["smooth", "--delimiter", "ab"], "--delimiter needs one character"),
            (["smooth", "--x", "year"], "--x needs --svg"),
            (["smooth", "--svg", "a.svg", "--svg", "b.svg"], "--svg given twice"),
            (["smooth", "--output", "a", "--svg", "a"], "--output and --svg name the same file"),
            (["smooth", "a.csv", "b.csv"], "more than one input file"),
        ]:
            with self.subTest(args=args):
                r = run(*args)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.out, "")
                self.assertTrue(r.err.startswith("varnex: " + message), r.err)
                self.assertIn("Try 'varnex --help'.", r.err)
        self.assertEqual(run("med3r", "--maxit", "-2147483648", NILE).returncode, 0)


class Files(unittest.TestCase):
    def setUp(self):
        self.dir = os.path.join(WORK, self.id().rsplit(".", 1)[1])
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)

    def left(self):
        return sorted(os.listdir(self.dir))

    def test_regular_files_replaced_at_the_end_only(self):
        out, svg = os.path.join(self.dir, "out.csv"), os.path.join(self.dir, "chart.svg")
        with open(out, "w") as f:
            f.write("old\n")
        os.chmod(out, 0o640)
        r = run("smooth", "--output", out, "--svg", svg, NILE)
        self.assertEqual((r.returncode, r.out, r.err), (0, "", ""))
        with open(out) as f:
            self.assertEqual(f.read(), run("smooth", NILE).out)
        self.assertEqual(stat.S_IMODE(os.stat(out).st_mode), 0o640)
        self.assertEqual(self.left(), ["chart.svg", "out.csv"])
        # A bad row: neither is touched, no temporary file stays.
        before = read(svg)
        bad = path("bad.csv", "flow\n1\nx\n")
        r = run("smooth", "--output", out, "--svg", svg, bad)
        self.assertEqual(r.returncode, 1)
        self.assertEqual(read(svg), before)
        self.assertEqual(self.left(), ["chart.svg", "out.csv"])
        # Through a symbolic link: the file it names is replaced, the link stays.
        link = os.path.join(self.dir, "link.svg")
        os.symlink("chart.svg", link)
        self.assertEqual(run("hann", "--svg", link, NILE).returncode, 0)
        self.assertTrue(os.path.islink(link))
        self.assertIn("hann", read(svg))

    def test_devices_and_links_written_in_place_never_replaced(self):
        link = os.path.join(self.dir, "to-stdout.svg")
        os.symlink("/proc/self/fd/1", link)
        r = run("hann", "--svg", link, NILE)
        self.assertEqual(r.returncode, 0, r.err)
        self.assertTrue(os.path.islink(link))
        self.assertIn("<svg", r.out)  # the chart went where the link leads
        r = run("hann", "--svg", "/dev/null", NILE)
        self.assertEqual(r.returncode, 0, r.err)
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))
        r = run("hann", "--svg", "/dev/full", NILE)
        self.assertEqual((r.returncode, r.err), (1, "varnex: cannot write /dev/full: No space left on device\n"))
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/full").st_mode))
        r = run("hann", "--svg", self.dir, NILE)
        self.assertEqual((r.returncode, r.out, r.err), (1, "", f"varnex: cannot write {self.dir}: Is a directory\n"))
        dangling = os.path.join(self.dir, "dangling.svg")
        os.symlink("nowhere/x.svg", dangling)
        r = run("hann", "--svg", dangling, NILE)
        self.assertEqual(r.returncode, 1)
        self.assertIn("symbolic link to nothing", r.err)
        missing_dir = os.path.join(self.dir, "no", "such.svg")
        r = run("hann", "--svg", missing_dir, NILE)
        self.assertEqual((r.returncode, r.out), (1, ""))
        self.assertIn("No such file or directory", r.err)
        self.assertEqual(self.left(), ["dangling.svg", "to-stdout.svg"])

    def test_write_failures_leave_nothing(self):
        svg = os.path.join(self.dir, "chart.svg")
        with open("/dev/full", "w") as full:
            r = subprocess.run([TOOL, "smooth", "--svg", svg, NILE], stdout=full, capture_output=False,
                               stderr=subprocess.PIPE, text=True)
        self.assertEqual((r.returncode, r.stderr), (1, "varnex: cannot write standard output: No space left on device\n"))
        self.assertEqual(self.left(), [])

        def small_files():
            resource.setrlimit(resource.RLIMIT_FSIZE, (500, 500))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        out = os.path.join(self.dir, "out.csv")
        for args, name in [(["--svg", svg], svg), (["--output", out], out)]:
            r = subprocess.run([TOOL, "smooth", *args, NILE], capture_output=True, text=True, preexec_fn=small_files)
            self.assertEqual((r.returncode, r.stderr), (1, f"varnex: cannot write {name}: File too large\n"))
            self.assertEqual(self.left(), [])
        # A reader that goes away: no message (as with SIGPIPE), no chart.
        rows = path("long.csv", "".join(f"{i}\n" for i in range(10**5)))
        r = subprocess.run(f"{TOOL} hann --svg {svg} {rows} | head -1", shell=True, capture_output=True, text=True)
        self.assertEqual((r.stdout, r.stderr), ("0,0\n", ""))
        self.assertEqual(self.left(), [])


    def failing(self, *args, stdin=b"", **env):
        """The tool with some system calls made to fail (fail_calls.c)."""
        environment = dict(os.environ, LD_PRELOAD=FAIL_CALLS, **env)
        r = subprocess.run([TOOL, *args], input=stdin, capture_output=True, env=environment)
        r.out, r.err = r.stdout.decode(errors="replace"), r.stderr.decode(errors="replace")
        return r

    def slow_run(self, *args, **env):
        """The tool reading a pipe that a test feeds and may interrupt."""
        environment = dict(os.environ, **env)
        if env:
            environment["LD_PRELOAD"] = FAIL_CALLS
        tool = subprocess.Popen([TOOL, *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, env=environment)
        tool.stdin.write(b"t,v\n" + b"".join(b"%d,%d\n" % (i, i % 7) for i in range(20000)))
        tool.stdin.flush()
        return tool

    def test_one_file_named_twice_is_refused(self):
        out = os.path.join(self.dir, "out.csv")
        with open(out, "w") as f:
            f.write("old\n")
        os.link(out, os.path.join(self.dir, "hard.csv"))
        os.symlink("out.csv", os.path.join(self.dir, "soft.csv"))
        new = os.path.join(self.dir, "new.svg")
        for other in (os.path.join(self.dir, ".", "out.csv"), os.path.join(self.dir, "hard.csv"),
                      os.path.join(self.dir, "soft.csv"), os.path.relpath(out)):
            with self.subTest(other=other):
                r = run("smooth", "--output", out, "--svg", other, NILE)
                self.assertEqual(r.returncode, 2)
                self.assertIn("--output and --svg name the same file", r.err)
                self.assertEqual(read(out), "old\n")
        # Through a folder that does not exist: no such file, not the same one.
        r = run("smooth", "--output", new, "--svg", os.path.join(self.dir, "sub", "..", "new.svg"), NILE)
        self.assertEqual(r.returncode, 1)
        self.assertIn("No such file or directory", r.err)
        os.makedirs(os.path.join(self.dir, "sub"), exist_ok=True)
        r = run("smooth", "--output", new, "--svg", os.path.join(self.dir, "sub", "..", "new.svg"), NILE)
        self.assertEqual(r.returncode, 2)
        os.rmdir(os.path.join(self.dir, "sub"))
        self.assertEqual(self.left(), ["hard.csv", "out.csv", "soft.csv"])

    def test_a_close_that_fails_replaces_neither(self):
        # Each output in a folder of its own, so that the failing close can be
        # told by its path (an unnamed temporary's is "folder/#inode (deleted)").
        out, svg = os.path.join(self.dir, "a", "out.csv"), os.path.join(self.dir, "b", "chart.svg")
        for tmpfile in ("0", "1"):  # unnamed temporaries, and named ones
            for failing in ("/a/", "/b/"):
                for name in (out, svg):
                    os.makedirs(os.path.dirname(name), exist_ok=True)
                    with open(name, "w") as f:
                        f.write("old\n")
                with self.subTest(failing=failing, no_tmpfile=tmpfile):
                    r = self.failing("smooth", "--output", out, "--svg", svg, NILE, VARNEX_TEST_FAIL_CLOSE=failing,
                                     VARNEX_TEST_NO_TMPFILE=tmpfile)
                    self.assertEqual(r.returncode, 1, r.err)
                    named = out if failing == "/a/" else svg
                    self.assertEqual(r.err, f"varnex: cannot write {named}: Input/output error\n")
                    self.assertEqual((read(out), read(svg)), ("old\n", "old\n"))
                    self.assertEqual((os.listdir(os.path.dirname(out)), os.listdir(os.path.dirname(svg))),
                                     (["out.csv"], ["chart.svg"]))
        r = self.failing("smooth", "--output", out, "--svg", svg, NILE, VARNEX_TEST_NO_TMPFILE="1")
        self.assertEqual(r.returncode, 0, r.err)
        self.assertIn("<svg", read(svg))

    def test_signals_leave_nothing_behind(self):
        out = os.path.join(self.dir, "out.csv")
        for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
            for no_tmpfile in ("0", "1"):
                if sig == signal.SIGKILL and no_tmpfile == "1":
                    continue  # a named temporary cannot outlive SIGKILL only where there is none
                with self.subTest(signal=sig.name, no_tmpfile=no_tmpfile):
                    tool = self.slow_run("smooth", "--output", out, "--svg", out + ".svg",
                                         **({"VARNEX_TEST_NO_TMPFILE": "1"} if no_tmpfile == "1" else {}))
                    if no_tmpfile == "1":
                        for _ in range(200):  # the named temporaries exist from the start
                            if len(self.left()) == 2:
                                break
                            time.sleep(0.01)
                        self.assertEqual(len(self.left()), 2, self.left())
                    tool.send_signal(sig)
                    tool.communicate()
                    self.assertEqual(tool.returncode, -sig)
                    self.assertEqual(self.left(), [])

    def test_names_of_every_legal_length(self):
        name = os.path.join(self.dir, "n" * 251 + ".csv")
        r = run("smooth", "--output", name, NILE)
        self.assertEqual((r.returncode, r.err), (0, ""))
        self.assertEqual(read(name), run("smooth", NILE).out)

    def test_replaced_files_keep_owner_and_group_without_setuid(self):
        out = os.path.join(self.dir, "out.csv")
        with open(out, "w") as f:
            f.write("old\n")
        root = os.geteuid() == 0
        if root:
            os.chown(out, 1234, 5678)
        os.chmod(out, 0o6750)  # after chown, which clears these bits
        self.assertEqual(stat.S_IMODE(os.stat(out).st_mode), 0o6750)
        os.link(out, os.path.join(self.dir, "hard.csv"))
        self.assertEqual(run("smooth", "--output", out, NILE).returncode, 0)
        st = os.stat(out)
        self.assertEqual(stat.S_IMODE(st.st_mode), 0o750)  # setuid and setgid dropped
        if root:
            self.assertEqual((st.st_uid, st.st_gid), (1234, 5678))
        # A new file: a hard link to the old one keeps the old contents, as the manual says.
        self.assertEqual(read(os.path.join(self.dir, "hard.csv")), "old\n")

    def test_a_fifo_put_in_place_during_the_run_is_left_alone(self):
        out = os.path.join(self.dir, "out.csv")
        with open(out, "w") as f:
            f.write("old\n")
        tool = self.slow_run("smooth", "--output", out)
        os.remove(out)
        os.mkfifo(out)
        _, err = tool.communicate()
        self.assertEqual(tool.returncode, 1)
        self.assertIn(b"it became a device or FIFO during the run; it is left alone", err)
        self.assertTrue(stat.S_ISFIFO(os.stat(out).st_mode))
        self.assertEqual(self.left(), ["out.csv"])

    def test_input_changed_in_place_between_the_readings(self):
        # One digit changed between the two readings, size and times put
        # back (fail_calls.c, at the tool's lseek back to the start): told
        # apart by the bytes themselves; nothing is written.
        data = os.path.realpath(path("changing.csv", "".join(f"{i},{i % 5}\n" for i in range(2000))))
        out = os.path.join(self.dir, "out.csv")
        before = os.stat(data)
        r = self.failing("smooth", "--output", out, data, VARNEX_TEST_REWRITE=data)
        after = os.stat(data)
        self.assertEqual((after.st_size, after.st_mtime_ns), (before.st_size, before.st_mtime_ns))
        self.assertNotEqual(read(data)[-2], "4")  # the change was made
        self.assertEqual((r.returncode, r.err), (1, f"varnex: {data} changed while it was read\n"))
        self.assertEqual(self.left(), [])


class Charts(unittest.TestCase):
    def test_x_axis_labels_and_size(self):
        svg = path("nile.svg")
        self.assertEqual(run("smooth", "--svg", svg, NILE).returncode, 0)
        text = read(svg)
        well_formed(svg)
        self.assertTrue(text.startswith("<svg") and text.rstrip().endswith("</svg>"))
        self.assertIn("flow (nile.csv)", text)
        for tick in ("1880", "1900", "1960", ">year<", ">flow<"):
            self.assertIn(tick, text)
        self.assertEqual(text.count("<circle"), 100 + 1)  # a dot per year and the legend's
        # The row number where the first column is not increasing, or is the series.
        self.assertEqual(run("smooth", "--svg", svg, "--column", "1", NILE).returncode, 0)
        self.assertIn(">row<", read(svg))
        for data in ("d,v\n2020-01-03,1\n2020-01-04,2\n", "t,v\n3,1\n1,2\n2,3\n", "t,v\n1,1\n1,2\n2,3\n"):
            self.assertEqual(run("hann", "--svg", svg, stdin=data).returncode, 0)
            self.assertIn(">row<", read(svg), data)
        self.assertEqual(run("hann", "--svg", svg, "--x", "t", stdin="t,v\n1,1\n1,2\n2,3\n").returncode, 0)
        self.assertIn(">t<", read(svg))
        # Text on the x axis when asked for.
        self.assertEqual(run("hann", "--svg", svg, "--x", "d", stdin="d,v\n2020-01-03,1\n2020-01-04,2\n").returncode, 0)
        self.assertIn(">2020-01-03<", read(svg))
        # A constant series of any size has finite coordinates.
        for v in ("9007199254740992", "3.4028235e38", "-1e-45", "0"):
            self.assertEqual(run("hann", "--svg", svg, stdin=f"v\n{v}\n{v}\n{v}\n").returncode, 0)
            self.assertIsNone(re.search(r"nan|inf", read(svg)), v)

    def test_a_million_rows_stay_a_small_chart(self):
        rows = "".join(f"{i},{(i * 7919) % 1000 / 10}\n" for i in range(10**6))
        svg = path("million.svg")
        r = run("med3r", "--svg", svg, stdin="t,v\n" + rows)
        self.assertEqual(r.returncode, 0, r.err)
        text = read(svg)
        self.assertLess(len(text), 1_000_000)
        points = re.search(r'<path fill="none"[^>]* d="([^"]*)"', text).group(1).split()
        self.assertLessEqual(len(points), 4 * 670)
        self.assertGreater(len(points), 670)
        self.assertTrue(all(re.fullmatch(r"[ML]-?\d+\.\d,-?\d+\.\d", p) for p in points))
        self.assertEqual(sum(p.startswith("M") for p in points), 1)
        well_formed(svg)

    def test_labels_are_well_formed_text(self):
        # Labels longer than the cut in two-byte characters, bytes that are not
        # UTF-8, and control characters: the chart parses as XML, every label
        # cut at a character's boundary, each bad byte shown as U+FFFD.
        svg = path("labels.svg")
        name = "\u00e9" * 30  # 60 bytes
        data = f"d,{name}\n".encode() + b"caf\xe9 \xff\x01,1\n" + "\u00e9t\u00e9 ".encode() * 10 + b",2\n2,3\n"
        r = run("hann", "--svg", svg, "--x", "d", stdin=data)
        self.assertEqual(r.returncode, 0, r.err)
        root = well_formed(svg)
        texts = [t.text or "" for t in root.iter("{http://www.w3.org/2000/svg}text")]
        self.assertIn("caf\ufffd \ufffd\ufffd", texts)
        cut = [t for t in texts if t.endswith("...")]
        self.assertTrue(cut and all("\ufffd" not in t for t in cut), texts)
        self.assertTrue(any(t.startswith(name) for t in texts))  # the title keeps the whole name

    def test_an_x_axis_that_goes_back_is_refused(self):
        svg = path("back.svg")
        r = run("hann", "--svg", svg, "--x", "t", stdin="t,v\n7.4,1\n7.4,2\n8,3\n6.3,4\n")
        self.assertEqual((r.returncode, r.out), (1, ""))
        self.assertEqual(r.err, "varnex: standard input, line 5: column 't': 6.3 is less than the row before; "
                                "--x needs a column that never decreases\n")
        self.assertFalse(os.path.exists(svg))

    def test_the_line_breaks_at_missing_rows_and_the_legend_moves_off_the_data(self):
        svg = path("gaps.svg")
        rows = "t,v\n" + "".join(f"{i},{'NA' if 40 <= i < 50 else i}\n" for i in range(100))
        r = run("hann", "--na", "omit", "--svg", svg, stdin=rows)
        self.assertEqual(r.returncode, 0, r.err)
        root = well_formed(svg)
        line = [p for p in root.iter("{http://www.w3.org/2000/svg}path") if p.get("fill") == "none"][0]
        self.assertEqual(line.get("d").count("M"), 2)  # broken once, at the missing rows
        # A series rising to the top right: the legend is not drawn over it.
        legend = [c for c in root.iter("{http://www.w3.org/2000/svg}circle") if c.get("fill-opacity") is None][0]
        self.assertLess(float(legend.get("cx")), 300)
        falling = "t,v\n" + "".join(f"{i},{100 - i}\n" for i in range(100))
        self.assertEqual(run("hann", "--svg", svg, stdin=falling).returncode, 0)
        legend = [c for c in well_formed(svg).iter("{http://www.w3.org/2000/svg}circle")
                  if c.get("fill-opacity") is None][0]
        self.assertGreater(float(legend.get("cx")), 300)


if __name__ == "__main__":
    os.makedirs(WORK, exist_ok=True)
    unittest.main()
