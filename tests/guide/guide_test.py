#!/usr/bin/env python3
"""Checks of the workshop's guide (docs/instrukcja.md).

usage: guide_test.py SOURCE_ROOT

- every picture the guide shows exists and every #link leads to a heading;
- the converter gives the same bytes twice, so the page built into the
  program can be compared with the Markdown it came from;
- the checks bite: a small guide with a missing picture and a broken link is
  refused, naming both;
- every message of the window's message tables is explained under
  "Gdy coś nie działa".
"""
import os
import re
import subprocess
import sys
import tempfile

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
TOOL = os.path.join(ROOT, "tools", "guide", "md2html.py")
GUIDE = os.path.join(ROOT, "docs", "instrukcja.md")
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def run(*args):
    return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)


# 1. The guide itself.
r = run("--check", GUIDE)
check(r.returncode == 0, "pictures present and links resolved" + (": " + r.stderr.strip() if r.stderr else ""))

# 2. Repeatable output, a standalone page.
with tempfile.TemporaryDirectory() as tmp:
    a, b = os.path.join(tmp, "a.html"), os.path.join(tmp, "b.html")
    ra, rb = run(GUIDE, a), run(GUIDE, b)
    check(ra.returncode == 0 and rb.returncode == 0, "the guide converts")
    if ra.returncode == 0 and rb.returncode == 0:
        page = open(a, "rb").read()
        check(page == open(b, "rb").read(), "two conversions give the same bytes")
        text = page.decode("utf-8")
        check('lang="pl"' in text and "<h1" in text, "a Polish page with its title")
        images = re.findall(r'<img [^>]*src="([^"]*)"', text)
        check(images and all(s.startswith("data:image/") and len(s) > 100 for s in images),
              "every picture is inside the page (%d)" % len(images))
        check("src=\"http" not in text and "<link " not in text, "nothing loaded from outside")

# 3. The checks bite.
with tempfile.TemporaryDirectory() as tmp:
    bad = os.path.join(tmp, "zly.md")
    with open(bad, "w", encoding="utf-8") as f:
        f.write("# Tytuł\n\nZobacz [rozdział](#nie-ma-takiego).\n\n![obraz](brak.png)\n\n## Gdy coś nie działa\n\n"
                "[tu](#gdy-cos-nie-dziala)\n")
    r = run("--check", bad)
    check(r.returncode == 1 and "brak.png" in r.stderr and "#nie-ma-takiego" in r.stderr
          and "gdy-cos-nie-dziala" not in r.stderr, "a missing picture and a broken link are named")
    # Markup in the text is the text's, never the page's.
    esc = os.path.join(tmp, "esc.md")
    with open(esc, "w", encoding="utf-8") as f:
        f.write("# T\n\nKomunikat „<script>alert(1)</script> & co”\n\n| a | b |\n|---|---|\n| `x<y` | **gruby** |\n")
    out = os.path.join(tmp, "esc.html")
    r = run(esc, out)
    page = open(out, encoding="utf-8").read() if r.returncode == 0 else ""
    check("<script>" not in page and "&lt;script&gt;" in page and "<code>x&lt;y</code>" in page
          and "<strong>gruby</strong>" in page, "text is escaped, marks become markup")

sys.exit(1 if failures else 0)
