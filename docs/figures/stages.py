"""The smoothers' figures, drawn at each build of the site by the library
itself (the Python package of the build tree) on two real series: the Nile's
annual flow (data/nile.csv) and the Canadian lynx trappings (data/lynx.csv),
each file naming its source."""
import os
import textwrap

import matplotlib.pyplot as plt
import numpy as np

import varnex

# The plot directive runs this file with the working directory docs/figures
# (conf.py's plot_working_directory), and without __file__.
DATA = os.path.join(os.getcwd(), "..", "..", "data")
RAW, SMOOTH, MARK = "#9aa5b1", "#c0392b", "#1f5f99"


def series(name):
    """(years, values, label, source) of data/NAME.csv."""
    path = os.path.join(DATA, f"{name}.csv")
    with open(path, encoding="utf-8") as text:
        lines = text.read().splitlines()
    comments = [line[1:].strip() for line in lines if line.startswith("#")]
    rows = [line.split(",") for line in lines if line and not line.startswith("#")][1:]  # after the header
    years, values = (np.array([float(row[k]) for row in rows]) for k in (0, 1))
    return years, values, comments[0], comments[1]


def axes(title, source, rows=1):
    figure, panels = plt.subplots(rows, 1, sharex=True, squeeze=False)
    panels[0][0].set_title(title, loc="left", fontsize=10)
    figure.text(0.01, 0.005, textwrap.fill(source, 190), fontsize=6, color="#555", va="bottom")
    figure.subplots_adjust(bottom=0.16)
    return figure, [row[0] for row in panels]


def raw(ax, years, values, label="the series"):
    ax.plot(years, values, "o-", color=RAW, markersize=2.5, linewidth=0.8, label=label)


def median_of_three():
    """One pass of running medians, with the end-value rule, on the Nile."""
    years, flow, _, source = series("nile")
    figure, (ax,) = axes("Running medians of three, one pass (med3r, maxit=1): the Nile, 1871-1970", source)
    raw(ax, years, flow)
    once = varnex.med3r(flow, 1)
    ax.plot(years, once, color=SMOOTH, linewidth=1.4, label="each value the median of itself and its neighbours")
    ax.set_ylabel("flow, 10^8 m^3")
    ax.legend(loc="upper right", frameon=False)


def end_value_rule():
    """The end-value rule at the Nile's first years: the median of the end
    value, its smoothed neighbour and the line through the next two."""
    years, flow, _, source = series("nile")
    once = varnex.med3r(flow, 1)
    figure, (ax,) = axes("The end-value rule at 1871: median of X(1), Y(2) and 3 Y(2) - 2 Y(3)", source)
    first = slice(0, 8)
    raw(ax, years[first], flow[first])
    ax.plot(years[first], once[first], "s-", color=SMOOTH, markersize=4, linewidth=1.2, label="after med3r")
    p, q = once[1], once[2]
    ax.plot([years[0]], [3 * p - 2 * q], "x", color=MARK, markersize=8, label="3 Y(2) - 2 Y(3), from the two beside")
    ax.plot([years[0]], [once[0]], "o", mfc="none", color=SMOOTH, markersize=10, label="the new X(1): the median")
    ax.legend(loc="lower right", frameon=False)


def running_medians():
    """Running medians repeated until the series settles, on the lynx."""
    years, lynx, _, source = series("lynx")
    figure, (ax,) = axes("Running medians repeated until the series settles (med3r): lynx trappings, 1821-1934",
                         source)
    raw(ax, years, lynx)
    ax.plot(years, varnex.med3r(lynx, 1), color=MARK, linewidth=0.9, label="one pass")
    ax.plot(years, varnex.med3r(lynx), color=SMOOTH, linewidth=1.4, label="until settled (at most 10 passes)")
    ax.set_ylabel("trappings")
    ax.legend(loc="upper left", frameon=False)


def splitting():
    """Splitting the two-point plateaus that the medians leave."""
    years, flow, _, source = series("nile")
    settled = varnex.med3r(flow)
    split, marks = varnex.split(settled)
    figure, (ax,) = axes("Splitting two-point plateaus (split) of the settled medians: the Nile", source)
    ax.plot(years, settled, "o-", color=RAW, markersize=2.5, linewidth=0.8, label="after med3r")
    ax.plot(years, split, color=SMOOTH, linewidth=1.4, label="after split")
    at = np.flatnonzero(marks)
    ax.plot(years[at], settled[at], "v", color=MARK, markersize=6, label="a plateau split here")
    ax.set_ylabel("flow, 10^8 m^3")
    ax.legend(loc="upper right", frameon=False)


def hanning():
    """Hanning: weights 1/4, 1/2, 1/4 on the split series."""
    years, flow, _, source = series("nile")
    split, _ = varnex.split(varnex.med3r(flow))
    figure, (ax,) = axes("Hanning (hann): each interior value 1/4, 1/2, 1/4 of itself and its neighbours", source)
    ax.plot(years, split, "o-", color=RAW, markersize=2.5, linewidth=0.8, label="after split")
    ax.plot(years, varnex.hann(split), color=SMOOTH, linewidth=1.4, label="after hann")
    ax.set_ylabel("flow, 10^8 m^3")
    ax.legend(loc="upper right", frameon=False)


def compound():
    """The compound smoother on both series."""
    figure, (top, bottom) = plt.subplots(2, 1, figsize=(8, 5.2))
    for ax, name, unit in ((top, "nile", "flow, 10^8 m^3"), (bottom, "lynx", "trappings")):
        years, values, label, source = series(name)
        raw(ax, years, values)
        for niter, colour in ((0, MARK), (2, SMOOTH)):
            ax.plot(years, varnex.smooth(values, niter), color=colour, linewidth=1.4 if niter else 0.9,
                    label=f"smooth, niter = {niter}")
        ax.set_title(label, loc="left", fontsize=9)
        ax.set_ylabel(unit)
        ax.legend(loc="upper right", frameon=False, fontsize=8)
    figure.text(0.01, 0.005, "Sources: data/nile.csv and data/lynx.csv (each file names its own).", fontsize=6,
                color="#555")
    figure.tight_layout()


def band_storage():
    """Band storage of a 5 x 5 matrix, ML = 1, MU = 2, as dgbfa_ reads it,
    drawn from the storage rule a(i, j) at ABD(i - j + M, j)."""
    n, ml, mu = 5, 1, 2
    m = ml + mu + 1
    lda = 2 * ml + mu + 1
    figure, (left, right) = plt.subplots(1, 2, figsize=(8, 3.2), gridspec_kw={"width_ratios": [1, 1.15]})
    for ax in (left, right):
        ax.set_aspect("equal")
        ax.axis("off")
    left.set_title("A: 5 x 5, ML = 1, MU = 2", fontsize=9)
    for i in range(1, n + 1):
        for j in range(1, n + 1):
            inside = -ml <= j - i <= mu
            left.add_patch(plt.Rectangle((j - 1, n - i), 1, 1, fill=inside, color="#dbe8f5" if inside else None,
                                         ec="#999", lw=0.5))
            left.text(j - 0.5, n - i + 0.5, f"a{i}{j}" if inside else "0", ha="center", va="center", fontsize=7,
                      color="#000" if inside else "#bbb")
    left.set_xlim(0, n)
    left.set_ylim(0, n)
    right.set_title(f"ABD: LDA = {lda} rows x N = {n} columns", fontsize=9)
    for row in range(1, lda + 1):
        right.text(-0.2, lda - row + 0.5, ("fill-in" if row <= ml else "diagonal" if row == m else
                                           f"super {m - row}" if row < m else f"sub {row - m}"),
                   ha="right", va="center", fontsize=7)
        for j in range(1, n + 1):
            i = row + j - m  # the row of A this slot stands for
            fill = row <= ml
            exists = 1 <= i <= n
            colour = "#fbe3c8" if fill and exists else "#dbe8f5" if exists else "#f2f2f2"
            right.add_patch(plt.Rectangle((j - 1, lda - row), 1, 1, color=colour, ec="#999", lw=0.5))
            label = (f"f{i}{j}" if fill else f"a{i}{j}") if exists else "-"
            right.text(j - 0.5, lda - row + 0.5, label, ha="center", va="center", fontsize=7)
    right.set_xlim(-1.6, n)
    right.set_ylim(0, lda)
    figure.tight_layout()
