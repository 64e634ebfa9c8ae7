#!/usr/bin/env python3
"""Turns the workshop's guide (docs/instrukcja.md) into one HTML file.

The program carries the guide inside its own file and writes it out when the
user first asks for help, so the page must stand alone: the screenshots go in
as data URIs and the style sheet is inline. Only the Markdown the guide uses is
understood (headings, paragraphs, lists, tables, block quotes, code, images,
links, bold and italics); anything else is kept as text, never dropped, so a
typo shows up on the page instead of vanishing.

The output depends on nothing but the input files: the same Markdown and
images give the same bytes, which is what lets a test compare the page inside
the program with the Markdown it was made from.

usage: md2html.py SOURCE.md OUTPUT.html
       md2html.py --check SOURCE.md      (every image present, every #link a heading)
"""
import base64
import html
import os
import re
import sys
import unicodedata

STYLE = """
body{font-family:"Segoe UI",Arial,sans-serif;max-width:980px;margin:0 auto;padding:24px 32px 64px;
color:#1f2328;background:#fff;line-height:1.55;font-size:15px}
h1{font-size:30px;border-bottom:3px solid #b3262e;padding-bottom:8px;margin-top:8px}
h2{font-size:23px;margin-top:40px;border-bottom:1px solid #d0d7de;padding-bottom:4px}
h3{font-size:18px;margin-top:28px}h4{font-size:16px;margin-top:20px}
a{color:#0b57d0}code{background:#f2f4f7;padding:1px 5px;border-radius:4px;font-size:90%}
pre{background:#f2f4f7;padding:12px;border-radius:6px;overflow:auto}pre code{background:none;padding:0}
table{border-collapse:collapse;margin:12px 0;width:100%}th,td{border:1px solid #d0d7de;padding:6px 10px;
vertical-align:top;text-align:left}th{background:#f6f8fa}tr:nth-child(even) td{background:#fbfcfd}
blockquote{margin:12px 0;padding:8px 16px;border-left:4px solid #b3262e;background:#fdf3f3}
img{max-width:100%;border:1px solid #d0d7de;border-radius:6px;margin:8px 0}
figure{margin:16px 0}figcaption{color:#57606a;font-size:13px}
nav.toc{background:#f6f8fa;border:1px solid #d0d7de;border-radius:6px;padding:8px 20px;margin:16px 0}
nav.toc ul{margin:4px 0}
@media print{body{max-width:none}nav.toc{display:none}}
""".strip()

MIME = {".png": "image/png", ".jpg": "image/jpeg", ".jpeg": "image/jpeg", ".svg": "image/svg+xml"}


def slug(text):
    """The anchor of a heading: lower case, accents kept as base letters, spaces as dashes."""
    folded = unicodedata.normalize("NFKD", text.replace("ł", "l").replace("Ł", "L"))
    folded = "".join(c for c in folded if not unicodedata.combining(c)).lower()
    folded = re.sub(r"[^a-z0-9 -]", "", folded)
    return re.sub(r"[ -]+", "-", folded).strip("-")


def plain(text):
    """Heading text without its inline marks, for anchors and the contents."""
    text = re.sub(r"`([^`]*)`", r"\1", text)
    text = re.sub(r"\*\*(.+?)\*\*", r"\1", text)
    text = re.sub(r"\*(.+?)\*", r"\1", text)
    return re.sub(r"\[([^\]]*)\]\([^)]*\)", r"\1", text)


class Converter:
    def __init__(self, source):
        self.source = source
        self.base = os.path.dirname(os.path.abspath(source))
        with open(source, encoding="utf-8") as f:
            self.lines = f.read().replace("\r\n", "\n").split("\n")
        self.images = []     # every image named, in order
        self.links = []      # every #anchor linked
        self.anchors = {}    # anchor -> heading text
        self.headings = []   # (level, text, anchor) for the contents

    # -- inline ---------------------------------------------------------------
    def inline(self, text):
        out, i = [], 0
        pattern = re.compile(r"`([^`]+)`|!\[([^\]]*)\]\(([^)\s]+)\)|\[([^\]]+)\]\(([^)\s]+)\)"
                             r"|\*\*(.+?)\*\*|\*([^*\s][^*]*?)\*")
        for m in pattern.finditer(text):
            out.append(html.escape(text[i:m.start()], quote=False))
            if m.group(1) is not None:
                out.append("<code>" + html.escape(m.group(1), quote=False) + "</code>")
            elif m.group(3) is not None:
                out.append(self.image(m.group(2), m.group(3)))
            elif m.group(5) is not None:
                target = m.group(5)
                if target.startswith("#"):
                    self.links.append(target[1:])
                out.append('<a href="%s">%s</a>' % (html.escape(target), self.inline(m.group(4))))
            elif m.group(6) is not None:
                out.append("<strong>" + self.inline(m.group(6)) + "</strong>")
            else:
                out.append("<em>" + self.inline(m.group(7)) + "</em>")
            i = m.end()
        out.append(html.escape(text[i:], quote=False))
        return "".join(out)

    def image(self, alt, target):
        self.images.append(target)
        path = os.path.join(self.base, target)
        mime = MIME.get(os.path.splitext(target)[1].lower(), "application/octet-stream")
        try:
            with open(path, "rb") as f:
                data = base64.b64encode(f.read()).decode("ascii")
        except OSError:
            data = ""
        return '<img alt="%s" src="data:%s;base64,%s">' % (html.escape(alt), mime, data)

    # -- blocks ---------------------------------------------------------------
    def convert(self):
        body, i, n = [], 0, len(self.lines)
        while i < n:
            line = self.lines[i]
            stripped = line.strip()
            if not stripped:
                i += 1
                continue
            if stripped.startswith("```"):
                j = i + 1
                while j < n and not self.lines[j].strip().startswith("```"):
                    j += 1
                code = "\n".join(self.lines[i + 1:j])
                body.append("<pre><code>" + html.escape(code, quote=False) + "</code></pre>")
                i = j + 1
                continue
            m = re.match(r"^(#{1,4})\s+(.*?)\s*#*$", stripped)
            if m:
                level, text = len(m.group(1)), m.group(2)
                anchor = slug(plain(text))
                base, k = anchor, 2
                while anchor in self.anchors:
                    anchor, k = "%s-%d" % (base, k), k + 1
                self.anchors[anchor] = text
                self.headings.append((level, plain(text), anchor))
                body.append('<h%d id="%s">%s</h%d>' % (level, anchor, self.inline(text), level))
                i += 1
                continue
            if stripped.startswith("|"):
                j = i
                while j < n and self.lines[j].strip().startswith("|"):
                    j += 1
                body.append(self.table([self.lines[k].strip() for k in range(i, j)]))
                i = j
                continue
            if stripped.startswith(">"):
                j, quoted = i, []
                while j < n and self.lines[j].strip().startswith(">"):
                    quoted.append(self.lines[j].strip()[1:].strip())
                    j += 1
                body.append("<blockquote><p>" + self.inline(" ".join(quoted)) + "</p></blockquote>")
                i = j
                continue
            if re.match(r"^([-*]|\d+\.)\s+", stripped):
                j, html_list = self.list_block(i)
                body.append(html_list)
                i = j
                continue
            m = re.match(r"^!\[([^\]]*)\]\(([^)\s]+)\)$", stripped)
            if m:
                caption = "<figcaption>%s</figcaption>" % html.escape(m.group(1)) if m.group(1) else ""
                body.append("<figure>" + self.image(m.group(1), m.group(2)) + caption + "</figure>")
                i += 1
                continue
            j, para = i, []
            while j < n and self.lines[j].strip() and not self.starts_block(self.lines[j].strip()):
                para.append(self.lines[j].strip())
                j += 1
            body.append("<p>" + self.inline(" ".join(para)) + "</p>")
            i = j
        return body

    @staticmethod
    def starts_block(s):
        return (s.startswith(("#", "|", ">", "```")) or re.match(r"^([-*]|\d+\.)\s+", s) is not None
                or re.match(r"^!\[[^\]]*\]\([^)\s]+\)$", s) is not None)

    def list_block(self, i):
        """A list, one level of nesting by indentation; a line indented under an
        item continues it."""
        n = len(self.lines)
        first = self.lines[i]
        indent = len(first) - len(first.lstrip())
        ordered = re.match(r"^\s*\d+\.\s", first) is not None
        items, j = [], i
        while j < n:
            line = self.lines[j]
            if not line.strip():
                # A blank line ends the list unless the next line goes on with it.
                if j + 1 < n and re.match(r"^\s*([-*]|\d+\.)\s+", self.lines[j + 1]) and \
                        len(self.lines[j + 1]) - len(self.lines[j + 1].lstrip()) >= indent:
                    j += 1
                    continue
                break
            own = len(line) - len(line.lstrip())
            m = re.match(r"^\s*([-*]|\d+\.)\s+(.*)$", line)
            if m and own == indent:
                items.append([m.group(2), []])
                j += 1
            elif m and own > indent and items:
                k, sub = self.list_block(j)
                items[-1][1].append(sub)
                j = k
            elif own > indent and items:
                items[-1][0] += " " + line.strip()
                j += 1
            else:
                break
        tag = "ol" if ordered else "ul"
        parts = ["<li>" + self.inline(text) + "".join(subs) + "</li>" for text, subs in items]
        return j, "<%s>%s</%s>" % (tag, "".join(parts), tag)

    def table(self, rows):
        cells = [[c.strip() for c in r.strip("|").split("|")] for r in rows]
        head, rest = cells[0], cells[1:]
        if rest and all(re.match(r"^:?-+:?$", c) for c in rest[0] if c):
            rest = rest[1:]
        out = ["<table><thead><tr>"]
        out += ["<th>%s</th>" % self.inline(c) for c in head]
        out.append("</tr></thead><tbody>")
        for r in rest:
            out.append("<tr>" + "".join("<td>%s</td>" % self.inline(c) for c in r) + "</tr>")
        out.append("</tbody></table>")
        return "".join(out)

    def document(self):
        body = self.convert()
        title = next((t for lvl, t, _ in self.headings if lvl == 1), "velTRACK")
        toc = ['<nav class="toc"><strong>Spis treści</strong><ul>']
        toc += ['<li><a href="#%s">%s</a></li>' % (a, html.escape(t)) for lvl, t, a in self.headings if lvl == 2]
        toc.append("</ul></nav>")
        # The contents go after the title and its first paragraph.
        at = 2 if len(body) > 1 and body[0].startswith("<h1") else 0
        body[at:at] = ["".join(toc)]
        return ("<!DOCTYPE html>\n<html lang=\"pl\">\n<head>\n<meta charset=\"utf-8\">\n"
                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                "<title>%s</title>\n<style>\n%s\n</style>\n</head>\n<body>\n%s\n</body>\n</html>\n"
                % (html.escape(title), STYLE, "\n".join(body)))

    def problems(self):
        found = []
        for target in self.images:
            if not os.path.isfile(os.path.join(self.base, target)):
                found.append("brak obrazu: " + target)
        for anchor in self.links:
            if anchor not in self.anchors:
                found.append("odnośnik do nieistniejącego nagłówka: #" + anchor)
        return found


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        c = Converter(argv[2])
        c.document()
        problems = c.problems()
        for p in problems:
            print(p, file=sys.stderr)
        return 1 if problems else 0
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-2].strip(), file=sys.stderr)
        return 2
    c = Converter(argv[1])
    text = c.document()
    problems = c.problems()
    if problems:
        for p in problems:
            print(p, file=sys.stderr)
        return 1
    tmp = argv[2] + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(tmp, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
