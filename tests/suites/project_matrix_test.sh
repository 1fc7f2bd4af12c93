#!/usr/bin/env bash
# The project's own matrix, of the reports every suite of `make test` kept:
# build/classes.html, build/classes.md and build/classes.txt, the outcome
# classes; build/matrix.html and build/matrix.md, every platform and check.
# The Markdown names the builds and triplets alone, which are the same on
# every machine: the README's table of outcome classes and doc/behaviour.md's
# full matrix must be it. No report holds a new FAIL. The matrix of the
# native, nolfs and armhf reports holds their known differences in the right
# cells; the full page, as headless Chromium renders it, a row for every
# report and the cells of a known FAIL and a known not judged (its
# screenshot at 1280 pixels wide kept as build/matrix.png); the class page
# is at most 1400 pixels wide as Chromium lays it out, and printed
# (build/classes.pdf) it holds every check it shows.
# Usage: tests/suites/project_matrix_test.sh HOST_BUILD REPORTS
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd) reports=$2
matrix=$build/nspr-largefile-matrix
failed=0
fail() { echo "FAIL $*"; failed=1; }

"$top/scripts/install-deps" chromium poppler-utils >/dev/null || exit 1
"$matrix" --full --format=html "$reports" >"$build/matrix.html" &&
  "$matrix" --full --format=markdown --platform=build "$reports" >"$build/matrix.md" &&
  "$matrix" --format=html "$reports" >"$build/classes.html" &&
  "$matrix" --format=markdown --platform=build "$reports" >"$build/classes.md" &&
  COLUMNS=100 "$matrix" "$reports" >"$build/classes.txt" || exit 1
echo "ok   the matrix of $(ls "$reports" | wc -l) reports: $build/classes.html, $build/matrix.html"
if out=$("$matrix" --fail-on-new "$reports" 2>&1 >/dev/null); then
  echo "ok   no report holds a FAIL that is not one of NSPR's known ones"
else
  fail "a report holds a new FAIL: $out"
fi

bash "$top/tests/project/tables_docs_test.sh" "$top" "$build" || failed=1

work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# Stopped (by make test's timeout, say), it ends through its EXIT trap.
trap 'exit 143' INT TERM
"$matrix" --full --format=markdown "$reports"/{native,nolfs,armhf}.json >"$work/three.md" || exit 1
python3 - "$work/three.md" <<'PY' || failed=1
import sys
rows = [[c.strip() for c in line[1:-1].split(" | ")] for line in open(sys.argv[1])
        if line.startswith("|")]
heading, body = rows[0], {row[0]: row for row in rows[2:]}
def cell(report, check):
    return body[report][heading.index(check)]
# (report, check, what its cell starts with), as the README tells them
known = [
    ("native", "PR_MemMap at 0x100000000", "**FAIL**: got the bytes at 0x0"),
    ("native", "PR_MemMap at 0x80000000", "**FAIL**: refused (PR_BUFFER_OVERFLOW_ERROR)"),
    ("native", "PR_Seek to the end of 0x140000000 bytes", "**FAIL**: got 0x40000000"),
    ("native", "PR_Seek64 to 0x10000000F", "ok"),
    ("nolfs", "PR_Seek64 to 0x10000000F", "**FAIL**: got error PR_FILE_TOO_BIG_ERROR"),
    ("nolfs", "PR_Read of the byte at 0x10000000F", "*not judged*: PR_Seek64 to 0x10000000F left the position"),
    ("nolfs", "PR_Available64 at 0x100000010", "**FAIL**: left the position at 0x140000000"),
    ("armhf", "PR_MemMap at 0x80000000", "ok"),
    ("armhf", "PR_CreateFileMap of 0x140000000 bytes",
     "**FAIL**: refused (PR_BUFFER_OVERFLOW_ERROR)"),
    ("armhf", "PR_Seek to the end of 0x140000000 bytes", "ok"),
]
bad = [(r, c, cell(r, c)) for r, c, start in known if not cell(r, c).startswith(start)]
for r, c, got in bad:
    print("FAIL the matrix's %s cell of %s: %s" % (r, c, got))
print("ok   the native, nolfs and armhf cells the README tells of" if not bad else "", end="")
sys.exit(1 if bad else 0)
PY
echo

chromium=(chromium --headless --no-sandbox --disable-gpu --hide-scrollbars)
HOME=$work "${chromium[@]}" --dump-dom "file://$build/matrix.html" >"$work/dom.html" 2>/dev/null &&
  HOME=$work "${chromium[@]}" --window-size=1280,2000 --screenshot="$build/matrix.png" \
    "file://$build/matrix.html" >/dev/null 2>&1 || fail "Chromium could not render the page"
python3 - "$work/dom.html" "$reports" <<'PY' || failed=1
import html.parser, os, sys

class Rows(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.rows, self.cell, self.text = [], None, ""
    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "tr":
            self.rows.append([])
        elif tag in ("th", "td") and self.rows:
            self.cell = [attrs.get("class", ""), attrs.get("title", "")]
            self.text = ""
    def handle_endtag(self, tag):
        if tag in ("th", "td") and self.cell is not None:
            self.rows[-1].append(self.cell + [self.text])
            self.cell = None
    def handle_data(self, data):
        self.text += data

page = Rows()
page.feed(open(sys.argv[1]).read())
names = sorted(f[:-5] for f in os.listdir(sys.argv[2]) if f.endswith(".json"))
heads = [row[0][2].split(" (")[0].split(", ") for row in page.rows[1:]]
shown = sorted(n for head in heads for n in head)
faults = []
if shown != names:
    faults.append("the rendered rows name %s, the reports are %s" % (shown, names))
def row_of(name):
    return next(row for row, head in zip(page.rows[1:], heads) if name in head)
checks = [c[2] for c in page.rows[0]]
fail_cell = row_of("native")[checks.index("PR_MemMap at 0x100000000")]
if fail_cell[0] != "fail" or "got the bytes at 0x0" not in fail_cell[1]:
    faults.append("native's PR_MemMap at 0x100000000 renders as %s" % fail_cell)
unjudged = row_of("nolfs")[checks.index("PR_Read of the byte at 0x10000000F")]
if unjudged[0] != "not-judged" or "PR_Seek64 to 0x10000000F left the position" not in unjudged[2]:
    faults.append("nolfs's read past 4 GiB renders as %s" % unjudged)
for fault in faults:
    print("FAIL " + fault)
if not faults:
    print("ok   Chromium renders a row for each of the %d reports, a FAIL and a not judged" % len(names))
sys.exit(1 if faults else 0)
PY
[ -s "$build/matrix.png" ] && echo "ok   its screenshot: $build/matrix.png" || fail "no screenshot"

# The class page's width as Chromium lays it out at 1400 pixels, written
# into the page by a script that only this copy of it has.
sed 's|</body>|<script>document.body.dataset.tableWidth = Math.ceil(document.querySelector("table").getBoundingClientRect().width);</script></body>|' \
  "$build/classes.html" >"$work/measured.html"
HOME=$work "${chromium[@]}" --window-size=1400,1000 --dump-dom "file://$work/measured.html" \
  >"$work/measured-dom.html" 2>/dev/null || fail "Chromium could not lay out the class page"
width=$(sed -n 's/.*data-table-width="\([0-9]*\)".*/\1/p' "$work/measured-dom.html")
if [ -n "$width" ] && [ "$width" -le 1400 ]; then
  echo "ok   the class page's table is $width pixels wide"
else
  fail "the class page's table is ${width:-of no} width, not at most 1400 pixels"
fi
HOME=$work "${chromium[@]}" --no-pdf-header-footer --print-to-pdf="$build/classes.pdf" \
  "file://$build/classes.html" >/dev/null 2>&1 && pdftotext "$build/classes.pdf" "$work/classes.txt" ||
  fail "Chromium could not print the class page"
python3 - "$build/classes.md" "$work/classes.txt" <<'PY' || failed=1
import re, sys
heading = next(line for line in open(sys.argv[1]) if line.startswith("|"))
checks = [c.strip().replace("\\", "") for c in heading[1:-2].split(" | ")][2:]
printed = re.sub(r"\s+", "", open(sys.argv[2]).read())
missing = [c for c in checks if re.sub(r"\s+", "", c) not in printed]
for c in missing:
    print("FAIL the printed class page lacks the check %s" % c)
if not missing:
    print("ok   the printed class page holds each of its %d checks" % len(checks))
sys.exit(1 if missing else 0)
PY
exit $failed
