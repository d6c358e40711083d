"""Checks of the built site that need no network:

- links: every internal link and image of every page resolves (the file
  exists, and its #anchor is an id in it); external links are not fetched;
- code: every code block of the narrative pages is a block that the test
  suite runs (<!-- run: NAME --> in front of it), one whose steps a named
  test makes in its own words (<!-- tested by: PATH -->: an install or a
  package build, which the suite makes in a throwaway place), a literal
  include of a file of the tree that the suite builds and runs, or plain
  text (a table, program output), so that no page shows code that has not
  run;
- the README's faces: every call its table shows is written, as it stands,
  in one of the examples that the suite runs;
- pages: each page named on the command line after --pages exists.

usage: check_site.py HTML_DIR DOCS_SOURCE_DIR [--pages PAGE ...]
"""
import html.parser
import os
import re
import sys
import urllib.parse


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.ids = [], set()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        if tag == "a" and "name" in attrs:
            self.ids.add(attrs["name"])
        for key in ("href", "src"):
            if key in attrs and attrs[key] is not None:
                self.links.append((tag, attrs[key]))


def parse(path):
    page = Page()
    with open(path, encoding="utf-8") as text:
        page.feed(text.read())
    return page


def check_links(html_dir):
    pages, problems, checked = {}, [], 0
    for folder, _, files in os.walk(html_dir):
        for name in files:
            if name.endswith(".html"):
                pages[os.path.join(folder, name)] = parse(os.path.join(folder, name))
    for path, page in pages.items():
        for tag, link in page.links:
            target = urllib.parse.urlparse(link)
            if target.scheme or link.startswith("//"):
                continue  # another site: not fetched
            checked += 1
            file = os.path.normpath(os.path.join(os.path.dirname(path), urllib.parse.unquote(target.path))) \
                if target.path else path
            where = os.path.relpath(path, html_dir)
            if not os.path.exists(file):
                problems.append(f"{where}: <{tag}> {link}: no such file")
                continue
            if target.fragment and file.endswith(".html"):
                ids = pages[file].ids if file in pages else parse(file).ids
                if target.fragment not in ids:
                    problems.append(f"{where}: <{tag}> {link}: no id {target.fragment!r} there")
    return problems, checked, len(pages)


FENCE = re.compile(r"^```+\s*(\{?[\w+-]*\}?)(.*)$")


def check_code(docs):
    """Fenced blocks of the Markdown pages and code directives of the rst
    ones: each must be run by the suite, included from the tree, or text."""
    problems, blocks = [], 0
    for folder, _, files in os.walk(docs):
        if any(part in folder for part in ("tools", "figures", "_build")):
            continue
        for name in files:
            path = os.path.join(folder, name)
            if name.endswith(".md"):
                lines = open(path, encoding="utf-8").read().splitlines()
                inside = False
                for number, line in enumerate(lines):
                    m = FENCE.match(line)
                    if not m:
                        continue
                    if inside:
                        inside = False
                        continue
                    inside = True
                    kind = m.group(1)
                    if kind in ("{literalinclude}", "{toctree}", "{eval-rst}", "text", "{plot}"):
                        continue
                    blocks += 1
                    before = next((lines[k] for k in range(number - 1, -1, -1) if lines[k].strip()), "")
                    tested = re.match(r"<!-- tested by: (\S+) -->", before)
                    if tested and not os.path.exists(os.path.join(docs, "..", tested.group(1))):
                        problems.append(f"{os.path.relpath(path, docs)}:{number + 1}: tested by "
                                        f"{tested.group(1)}, which does not exist")
                    elif not tested and not re.match(r"<!-- run: [\w-]+ -->", before):
                        problems.append(f"{os.path.relpath(path, docs)}:{number + 1}: a ```{kind} block that no "
                                        "test runs")
                indented = [n for n, line in enumerate(lines) if re.match(r"^    \S", line) and
                            (n == 0 or not lines[n - 1].strip()) and not _in_list(lines, n)]
                for n in indented:
                    problems.append(f"{os.path.relpath(path, docs)}:{n + 1}: an indented code block that no "
                                    "test runs")
            elif name.endswith(".rst"):
                for number, line in enumerate(open(path, encoding="utf-8")):
                    if re.match(r"\s*\.\. (code-block|code|sourcecode)::", line) or line.rstrip().endswith("::") \
                            and not line.lstrip().startswith(".."):
                        problems.append(f"{os.path.relpath(path, docs)}:{number + 1}: a code block that no test "
                                        "runs")
    return problems, blocks


def _in_list(lines, n):
    """An indented line that continues a list item, not a code block."""
    for k in range(n - 1, -1, -1):
        if not lines[k].strip():
            continue
        return bool(re.match(r"^\s*([-*]|\d+\.)\s", lines[k])) or lines[k].startswith("    ")
    return False


def check_readme(docs):
    """Each `call` in the README's table of faces, found in examples/."""
    tree = os.path.join(docs, "..")
    text = open(os.path.join(tree, "README.md"), encoding="utf-8").read()
    table = text[text.index("## Faces"):]
    table = table[:table.index("\n## ", 5)] if "\n## " in table[5:] else table
    examples = ""
    for folder, _, files in os.walk(os.path.join(tree, "examples")):
        for name in files:
            examples += open(os.path.join(folder, name), encoding="utf-8", errors="replace").read()
    examples += open(os.path.join(docs, "cli.md"), encoding="utf-8").read()
    problems, calls = [], 0
    for row in table.splitlines():
        if not row.startswith("|") or row.startswith("|---") or row.startswith("| from"):
            continue
        call = row.split("|")[2].strip().strip("`")
        calls += 1
        if call and call not in examples:
            problems.append(f"README.md: the faces' call {call!r} is in no example the suite runs")
    return problems, calls


def main(argv):
    html_dir, docs = argv[0], argv[1]
    pages = argv[argv.index("--pages") + 1:] if "--pages" in argv else []
    link_problems, checked, count = check_links(html_dir)
    code_problems, blocks = check_code(docs)
    readme_problems, calls = check_readme(docs)
    code_problems += readme_problems
    missing = [page for page in pages if not os.path.exists(os.path.join(html_dir, page))]
    problems = link_problems + code_problems + [f"no page {page}" for page in missing]
    for problem in problems:
        print("FAIL:", problem)
    print(f"{count} pages, {checked} internal links and images, {blocks} code blocks, {calls} README calls: "
          f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
