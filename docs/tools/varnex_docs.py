"""The site's own Sphinx directive: ``.. man-page:: PATH`` inserts the
manual page at PATH (from the source tree's root) as reStructuredText,
converted at each build by man_to_rst."""
import os

from docutils.parsers.rst import Directive
from docutils.statemachine import StringList

import man_to_rst


class ManPage(Directive):
    required_arguments = 1

    def run(self):
        env = self.state.document.settings.env
        path = os.path.join(env.srcdir, "..", self.arguments[0])
        env.note_dependency(os.path.abspath(path))
        with open(path, encoding="utf-8") as page:
            lines = man_to_rst.convert(page.readlines())
        self.state_machine.insert_input(StringList(lines, source=path), path)
        return []


def setup(app):
    app.add_directive("man-page", ManPage)
    return {"parallel_read_safe": True, "parallel_write_safe": True}
