#!/usr/bin/env python3
"""Plots of a `farmhaul simulate-ads` run (docs/ad_simulator.md).

    plot_ad_sim.py DIR

reads DIR/sessions.csv, DIR/impressions.csv and DIR/gaps.csv and writes
  DIR/impressions_over_time.png  mean impressions so far per session, by format, over session time
  DIR/interstitial_gaps.png      histogram of the seconds between consecutive interstitials
  DIR/revenue_per_session.png    histogram of each session's revenue
With two configurations (--compare) each plot shows both, A solid and B dashed.
Uses only matplotlib (Debian's python3-matplotlib) and the standard library.
"""
import csv
import math
import os
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

FORMATS = ["banner", "mrec", "interstitial", "rewarded", "app_open"]
COLOURS = {"banner": "#6D4C41", "mrec": "#8D6E63", "interstitial": "#E65100", "rewarded": "#2E7D32",
           "app_open": "#1565C0"}
STYLES = {"a": "-", "b": "--"}


def read(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def label(config, configs):
    return "" if len(configs) == 1 else (" (A)" if config == "a" else " (B)")


def finish(fig, ax, out, name, xlabel, ylabel, title, legend=True):
    """Labels, grid and legend of one plot, saved as `name` in `out`."""
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.grid(alpha=0.3)
    if legend:
        ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(os.path.join(out, name), dpi=110)
    plt.close(fig)


def main(out):
    sessions = read(os.path.join(out, "sessions.csv"))
    impressions = read(os.path.join(out, "impressions.csv"))
    gaps = read(os.path.join(out, "gaps.csv"))
    configs = sorted({s["config"] for s in sessions})
    count = {c: sum(1 for s in sessions if s["config"] == c) for c in configs}
    longest = max((float(s["minutes"]) for s in sessions), default=1.0)
    minutes = max(1, math.ceil(longest))

    # Mean impressions so far per session, minute by minute.
    steps = [m / 4 for m in range(0, minutes * 4 + 1)]
    fig, ax = plt.subplots(figsize=(9, 5.5))
    for c in configs:
        times = defaultdict(list)
        for i in impressions:
            if i["config"] == c:
                times[i["format"]].append(float(i["minute"]))
        for fmt in FORMATS:
            t = sorted(times.get(fmt, []))
            if not t:
                continue
            ys, k = [], 0
            for x in steps:
                while k < len(t) and t[k] <= x:
                    k += 1
                ys.append(k / max(1, count[c]))
            ax.plot(steps, ys, STYLES.get(c, "-"), color=COLOURS[fmt], label=fmt + label(c, configs))
    finish(fig, ax, out, "impressions_over_time.png", "session time (minutes)",
           "impressions so far, mean per session", "Impressions over session time, by format")

    # Gaps between interstitials.
    fig, ax = plt.subplots(figsize=(9, 5.5))
    every = [float(g["gap_seconds"]) for g in gaps]
    top = max(every, default=60.0)
    bins = [x * 5 for x in range(0, int(min(top, 600) // 5) + 2)]
    for c in configs:
        mine = [float(g["gap_seconds"]) for g in gaps if g["config"] == c]
        if mine:
            ax.hist(mine, bins=bins, histtype="step" if len(configs) > 1 else "bar", linestyle=STYLES.get(c, "-"),
                    color="#E65100" if c == "a" else "#1565C0", alpha=0.85, label="gaps" + label(c, configs))
    finish(fig, ax, out, "interstitial_gaps.png", "seconds between the starts of consecutive interstitials",
           "gaps", "Interstitial gaps", legend=bool(gaps))

    # Revenue per session.
    fig, ax = plt.subplots(figsize=(9, 5.5))
    values = [float(s["revenue_usd"]) for s in sessions]
    top = max(values, default=0.01) or 0.01
    bins = [top * x / 30 for x in range(0, 31)]
    for c in configs:
        mine = [float(s["revenue_usd"]) for s in sessions if s["config"] == c]
        ax.hist(mine, bins=bins, histtype="step" if len(configs) > 1 else "bar", linestyle=STYLES.get(c, "-"),
                color="#2E7D32" if c == "a" else "#1565C0", alpha=0.85,
                label="sessions%s, mean $%.4f" % (label(c, configs), sum(mine) / max(1, len(mine))))
    finish(fig, ax, out, "revenue_per_session.png", "revenue of a session (US dollars, the stand-in's eCPM)",
           "sessions", "Revenue per session")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: plot_ad_sim.py DIR")
    main(sys.argv[1])
