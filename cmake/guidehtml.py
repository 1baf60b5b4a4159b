#!/usr/bin/python3
"""Turns the user guide's Markdown pages into HTML pages: guidehtml.py SRC DEST.

Links between pages (page.md, page.md#part) become links to the HTML pages;
pictures and the style sheet are copied beside them."""
import html
import pathlib
import re
import shutil
import sys

import markdown

PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title} - Sign Studio guide</title>
<link rel="stylesheet" href="guide.css">
</head>
<body>
<nav><a href="index.html">Sign Studio guide</a></nav>
<main>
{body}
</main>
</body>
</html>
"""


def main():
    src, dest = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    dest.mkdir(parents=True, exist_ok=True)
    for old in dest.glob("*.html"):
        old.unlink()
    for item in src.iterdir():
        if item.suffix in (".png", ".css", ".svg"):
            shutil.copy2(item, dest / item.name)
    for page in sorted(src.glob("*.md")):
        text = page.read_text(encoding="utf-8")
        heading = re.search(r"^# (.+)$", text, re.M)
        title = heading.group(1).strip() if heading else page.stem
        body = markdown.markdown(text, extensions=["tables", "toc", "fenced_code"])
        body = re.sub(r'href="([^":#/]+)\.md(#[^"]*)?"', lambda m: 'href="%s.html%s"' % (m.group(1), m.group(2) or ""), body)
        (dest / (page.stem + ".html")).write_text(PAGE.format(title=html.escape(title), body=body), encoding="utf-8")


if __name__ == "__main__":
    main()
