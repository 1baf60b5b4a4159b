#!/usr/bin/env bash
# test_guide_links.sh MARKDOWN_DIR HTML_DIR: every page and picture the guide
# refers to exists, in the Markdown sources and in the built HTML pages.
set -euo pipefail
MD=$1
HTML=$2
bad=0
check() { # check FILE TARGET
    local target=${2%%#*}
    case $2 in http:* | https:* | mailto:* | '#'*) return ;; esac
    [ -n "$target" ] || return 0
    if [ ! -e "$(dirname "$1")/$target" ]; then
        echo "FAIL: $(basename "$1") refers to $target, which does not exist" >&2
        bad=1
    fi
}
pages=0
for f in "$MD"/*.md; do
    pages=$((pages + 1))
    while IFS= read -r t; do check "$f" "$t"; done < <(grep -oE '\]\([^) ]+' "$f" | sed 's/^](//')
done
[ "$pages" -gt 0 ] || { echo "FAIL: no guide pages in $MD" >&2; exit 1; }
[ -f "$MD/index.md" ] || { echo "FAIL: the guide has no index.md" >&2; exit 1; }
# Every page can be reached from the index.
for f in "$MD"/*.md; do
    n=$(basename "$f")
    [ "$n" = index.md ] || grep -q "($n" "$MD/index.md" || { echo "FAIL: index.md does not lead to $n" >&2; bad=1; }
done
htmls=0
for f in "$HTML"/*.html; do
    [ -e "$f" ] || continue
    htmls=$((htmls + 1))
    while IFS= read -r t; do check "$f" "$t"; done < <(grep -oE '(href|src)="[^"]+"' "$f" | sed -E 's/^(href|src)="//; s/"$//')
done
[ "$htmls" -ge "$pages" ] || { echo "FAIL: $htmls HTML pages for $pages guide pages in $HTML" >&2; exit 1; }
exit $bad
