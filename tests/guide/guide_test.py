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

# The guide's screenshots are the end-to-end run's: every one it shows is in
# the list the run checks, and the list names no picture the guide has lost.
shots = [l.split()[0] for l in open(os.path.join(ROOT, "tests", "guide", "shots.txt"), encoding="utf-8")
         if l.strip() and not l.startswith("#")]
shown = re.findall(r"!\[[^\]]*\]\((instrukcja-[^)\s]+)\)", open(GUIDE, encoding="utf-8").read())
check(sorted(set(shown)) == sorted(shots), "the guide's screenshots are the ones the end-to-end run checks")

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

# 4. Every refusal and error the program gives is explained. The messages are
# the program's own: every sentence handed to fail() or showError() in src/,
# without the POSIX-only files (the window program never runs them) and
# without the fragments that only follow a prefix (they start in lower case,
# e.g. the place of a JSON fault after the file's name).
NOT_IN_WINDOW = {
    # Spoken by the command-line tools and the publisher's tool alone.
    "Nieznana opcja:",
    # The system's own call names end up in the crash log; the user reads
    # the Polish sentence they are wrapped in.
    "ShellExecute:",
}


def program_messages(src):
    call = re.compile(r'\b(?:fail|showError)\s*\(\s*"((?:[^"\\]|\\.)*)"')
    found = {}
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".cpp", ".h")) or name.endswith("_posix.cpp"):
                continue
            path = os.path.join(folder, name)
            for n, line in enumerate(open(path, encoding="utf-8"), 1):
                for m in call.finditer(line):
                    text = m.group(1).rstrip(" :(.")
                    if not text or not text[0].isupper() or (text + ":") in NOT_IN_WINDOW or text in NOT_IN_WINDOW:
                        continue
                    found.setdefault(text, "%s:%d" % (os.path.relpath(path, src), n))
    return found


guide = open(GUIDE, encoding="utf-8").read()
at = guide.find("## Gdy coś nie działa")
check(at >= 0, "the guide has its section \"Gdy coś nie działa\"")
trouble = guide[at:]
messages = program_messages(os.path.join(ROOT, "src"))
missing = sorted((where, text) for text, where in messages.items() if text not in trouble)
for where, text in missing:
    print("     not explained: %s (%s)" % (text, where))
check(len(messages) > 100 and not missing,
      "every message of the program is explained under \"Gdy coś nie działa\" (%d messages, %d missing)"
      % (len(messages), len(missing)))

# The scan bites: a message of a small source tree that the guide leaves out
# is found, a fragment after a prefix and a POSIX-only file are not asked for.
with tempfile.TemporaryDirectory() as tmp:
    os.makedirs(os.path.join(tmp, "rava"))
    with open(os.path.join(tmp, "rava", "x.cpp"), "w", encoding="utf-8") as f:
        f.write('return fail("Za mało próbek");\nreturn fail("Nowy powód odrzucenia: " + why);\n'
                'return fail("oczekiwano klucza");\nshowError("Wybierz napęd");\n')
    with open(os.path.join(tmp, "rava", "y_posix.cpp"), "w", encoding="utf-8") as f:
        f.write('return fail("Tylko na Linuksie");\n')
    found = program_messages(tmp)
    check(sorted(found) == ["Nowy powód odrzucenia", "Wybierz napęd", "Za mało próbek"],
          "the scan finds the sentences of fail() and showError() alone: %s" % sorted(found))
    check([t for t in found if t not in trouble] == ["Nowy powód odrzucenia"],
          "a message the guide leaves out is named")

sys.exit(1 if failures else 0)
