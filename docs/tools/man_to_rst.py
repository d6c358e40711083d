"""The tool's manual page (man(7) source) as reStructuredText, for the
documentation site: the requests the page uses (.TH .SH .PP .TP .B .I .BR
.RB .BI .IB .IR .RI .br .nf .fi) and its escapes. A request it does not know
is an error, so the site never drops a part of the page.

usage: man_to_rst.py PAGE OUTPUT
"""
import re
import sys

ESCAPES = [("\\-", "-"), ("\\(em", "\u2014"), ("\\(en", "\u2013"), ("\\(aq", "'"), ("\\e", "\\"), ("\\&", ""),
           ("\\ ", " "), ("\\~", " "), ("\\(co", "\u00a9"), ("\\(bu", "\u2022"), ("\\(mu", "\u00d7"),
           ("\\(<=", "\u2264"), ("\\(>=", "\u2265")]
FONTS = {"B": "**{}**", "I": "*{}*", "R": "{}"}


def text(s):
    for escape, character in ESCAPES:
        s = s.replace(escape, character)
    s = re.sub(r"\\f[BIRP]", "", s)
    if "\\" in s:
        raise ValueError(f"an escape this converter does not know: {s!r}")
    return s


def rst_escape(s):
    return re.sub(r"([*`_|\\])", r"\\\1", s)


def words(arguments):
    """A request's arguments, with man(7)'s double quotes."""
    return [w[1:-1] if w.startswith('"') and w.endswith('"') else w for w in re.findall(r'"[^"]*"|\S+', arguments)]


def fonted(request, arguments):
    """.B / .I one font; .BR, .IR... alternating fonts, no space between."""
    parts = words(arguments)
    if len(request) == 1:
        joined = rst_escape(text(" ".join(parts)))
        return FONTS[request].format(joined) if joined.strip() else joined
    out = []
    for k, part in enumerate(parts):
        lead, core, trail = re.match(r"^(\s*)(.*?)(\s*)$", rst_escape(text(part)), re.S).groups()
        out.append(lead + (FONTS[request[k % 2]].format(core) if core else "") + trail)
    # Inline markup must be followed by a space or punctuation: join with an
    # escaped nothing where two marked pieces meet.
    return "\\ ".join(out).replace("\\ \\ ", "\\ ")


def convert(lines):
    out, paragraph, literal, item = [], [], False, None

    def flush():
        nonlocal paragraph
        if paragraph:
            body = " ".join(paragraph)
            out.append(("   " if item else "") + body)
            out.append("")
        paragraph = []

    for raw in lines:
        line = raw.rstrip("\n")
        if literal and not line.startswith(".fi"):
            out.append("   " + text(line))
            continue
        if not line.startswith("."):
            if line.strip() and item == "next":
                out.append(rst_escape(text(line)))
                item = "body"
            elif line.strip():
                paragraph.append(rst_escape(text(line)))
            continue
        request, _, arguments = line[1:].partition(" ")
        if request == "TH":
            continue
        if request == "SH":
            flush()
            item = None
            title = text(" ".join(words(arguments))).capitalize()
            out += [title, "-" * len(title), ""]
        elif request in ("PP", "P", "LP"):
            flush()
            item = None
        elif request == "TP":
            flush()
            item = "next"
        elif request == "br":
            flush()
        elif request == "nf":
            flush()
            out += ["::", ""]
            literal = True
        elif request == "fi":
            literal = False
            out.append("")
        elif request in ("B", "I", "BR", "RB", "BI", "IB", "IR", "RI"):
            piece = fonted(request, arguments)
            if item == "next":
                out.append(piece)
                item = "body"
            else:
                paragraph.append(piece)
        else:
            raise ValueError(f"a request this converter does not know: .{request}")
    flush()
    return out


def main(page, output):
    with open(page, encoding="utf-8") as source:
        lines = source.readlines()
    with open(output, "w", encoding="utf-8") as target:
        target.write("\n".join(convert(lines)) + "\n")


if __name__ == "__main__":
    main(*sys.argv[1:])
