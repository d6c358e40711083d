"""The command-line tool: its numbers are smooth_'s, bit for bit; bad input
is refused with the line and column named, a nonzero status and no output.

usage: cli_test.py VARNEX_TOOL NILE_BITS_PROGRAM data/nile.csv WORK_DIR
"""
import os
import struct
import subprocess
import sys
import unittest

TOOL, NILE_BITS, NILE, WORK = sys.argv[1:5]
del sys.argv[1:5]


def run(*args, stdin=None):
    return subprocess.run([TOOL, *args], input=stdin, capture_output=True, text=True)


def float_bits(text):
    return struct.unpack("<I", struct.pack("<f", float(text)))[0]


class Tool(unittest.TestCase):
    def test_smooth_is_smooth_from_c(self):
        out = run("smooth", NILE)
        self.assertEqual(out.returncode, 0, out.stderr)
        lines = out.stdout.splitlines()
        self.assertEqual(lines[0], "flow,smooth")
        want = subprocess.run([NILE_BITS, NILE], capture_output=True, text=True, check=True).stdout.split()
        got = [f"{float_bits(line.split(',')[1]):08X}" for line in lines[1:]]
        self.assertEqual(got, want)
        self.assertEqual(lines[1].split(",")[0], "1120")  # the input column as given

    def test_columns_headers_and_stdin(self):
        by_name = run("med3r", "--column", "flow", NILE).stdout
        by_number = run("med3r", "--column", "2", NILE).stdout
        self.assertEqual(by_name, by_number)
        plain = run("hann", stdin="0\n0\n4\n0\n0\n")
        self.assertEqual(plain.stdout, "x,hann\n0,0\n0,1\n4,2\n0,1\n0,0\n")
        self.assertEqual(run("hann", "-", stdin="0\n0\n4\n0\n0\n").stdout, plain.stdout)
        split = run("split", stdin="1\n2\n3\n7\n7\n3\n2\n1\n").stdout.splitlines()
        self.assertEqual(split[0], "x,split,mark")
        self.assertEqual(split[4:6], ["7,5,1", "7,5,0"])
        self.assertEqual(split[-1], "1,1,")
        self.assertEqual(run("smooth", "--niter", "0", stdin="4\n1\n3\n8\n2\n2\n9\n5\n").stdout.split()[1:],
                         ["4,3", "1,3", "3,3", "8,3", "2,2", "2,2", "9,5", "5,5"])

    def test_no_row_limit(self):
        rows = "".join(f"{i % 7}\n" for i in range(100000))
        out = run("smooth", stdin=rows)
        self.assertEqual(out.returncode, 0)
        self.assertEqual(len(out.stdout.splitlines()), 100001)

    def test_bad_fields_name_line_and_column(self):
        with open(NILE) as text:
            lines = text.read().splitlines()
        row = next(i for i, line in enumerate(lines) if line.startswith("1920,"))
        for bad, message in [("NA", "'NA' is not a number (missing values must be filled or removed first)"),
                             ("", "empty field"), ("12x", "'12x' is not a number"),
                             ("1e40", "1e40 is outside the range of single precision")]:
            edited = list(lines)
            edited[row] = "1920," + bad
            path = os.path.join(WORK, "bad.csv")
            with open(path, "w") as out:
                out.write("\n".join(edited) + "\n")
            svg = os.path.join(WORK, "bad.svg")
            result = run("smooth", "--svg", svg, path)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(result.stdout, "")
            self.assertEqual(result.stderr, f"varnex: {path}, line {row + 1}: column 'flow': {message}\n")
            self.assertFalse(os.path.exists(svg))
        self.assertIn("no column named 'depth'", run("smooth", "--column", "depth", NILE).stderr)

    def test_svg_and_command_line(self):
        svg = os.path.join(WORK, "nile.svg")
        self.assertEqual(run("smooth", "--svg", svg, NILE).returncode, 0)
        with open(svg) as chart:
            text = chart.read()
        self.assertTrue(text.startswith("<svg") and text.rstrip().endswith("</svg>"))
        self.assertIn("flow (nile.csv)", text)
        self.assertEqual(run("--help").returncode, 0)
        self.assertIn("usage: varnex smooth|med3r|hann|split", run("--help").stdout)
        for args in (["smooth3"], [], ["smooth", "--niter"], ["smooth", "--niter", "2.5"], ["smooth", "--bogus"]):
            self.assertEqual(run(*args).returncode, 2, args)
        self.assertEqual(run("smooth", os.path.join(WORK, "missing.csv")).returncode, 1)


if __name__ == "__main__":
    os.makedirs(WORK, exist_ok=True)
    unittest.main()
