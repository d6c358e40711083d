"""Sphinx configuration of the varnex documentation site.

Built offline by `cmake --build --preset docs`, which sets, in the
environment: VARNEX_DOCS_DOXYGEN_XML (the C and C++ headers as doxygen read
them), VARNEX_DOCS_GENERATED (pages made from other sources: the man page),
and PYTHONPATH and VARNEX_LIBRARY (the Python package and the library of the
build tree, which make the figures and whose docstrings are the reference).
"""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "tools"))
sys.path.insert(0, os.path.join(here, "figures"))

project = "varnex"
author = "varnex developers"
copyright = "2026, the varnex developers"


def _version():
    parts = {}
    with open(os.path.join(here, "..", "include", "varnex.h"), encoding="utf-8") as header:
        for line in header:
            fields = line.split()
            if len(fields) == 3 and fields[0] == "#define" and fields[1].startswith("VARNEX_VERSION_"):
                parts[fields[1][len("VARNEX_VERSION_"):]] = fields[2]
    return f"{parts['MAJOR']}.{parts['MINOR']}.{parts['PATCH']}"


release = version = _version()

extensions = [
    "myst_parser",
    "numpydoc",
    "breathe",
    "sphinx.ext.autodoc",
    "matplotlib.sphinxext.plot_directive",
    "varnex_docs",
]
source_suffix = {".rst": "restructuredtext", ".md": "markdown"}
exclude_patterns = ["_build", "tools", "figures", "performance"]
myst_heading_anchors = 3
nitpicky = True
highlight_language = "none"  # a contract or a table is text unless a block names its language
# Types in the docstrings' prose (numpydoc's "Parameters" lines) are words
# for a reader, not links: nothing here reaches another site's inventory.
numpydoc_xref_param_type = False
numpydoc_show_class_members = False
autodoc_typehints = "none"
autodoc_member_order = "bysource"

breathe_projects = {"varnex": os.environ.get("VARNEX_DOCS_DOXYGEN_XML", os.path.join(here, "_doxygen", "xml"))}
breathe_default_project = "varnex"
breathe_domain_by_extension = {"h": "c", "hpp": "cpp"}
# The C header's export and calling-convention macros, as doxygen leaves them.
c_id_attributes = ["VARNEX_API", "VARNEX_NOEXCEPT"]
cpp_id_attributes = ["VARNEX_API", "VARNEX_NOEXCEPT"]

plot_include_source = False
plot_html_show_source_link = False
plot_html_show_formats = False
plot_formats = [("png", 110)]
plot_rcparams = {"figure.figsize": (8, 3.2), "font.size": 9, "axes.spines.top": False, "axes.spines.right": False}
plot_working_directory = os.path.join(here, "figures")

html_theme = "alabaster"
html_theme_options = {
    "description": "Exact resistant smoothing and band linear systems",
    "fixed_sidebar": True,
    "page_width": "1080px",
    "sidebar_width": "230px",
}
html_static_path = []
html_last_updated_fmt = None
html_show_sourcelink = False
