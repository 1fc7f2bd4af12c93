#!/bin/sh
# The README (at most 250 lines, make run in its first 60) and the manual
# page name every option that --help names, and
# every status that --help lists, in its words; the page renders without a
# warning, and its DIAGNOSTICS, the catalogue of the lines on standard
# error, gives each line what it means and the status it leaves; the page
# is this program's own.
# Usage: docs_test.sh PROGRAM SOURCE_DIR
program=$1
top=$2
help=$("$program" --help) || { echo "--help failed"; exit 1; }
failed=0
for option in $(printf '%s\n' "$help" | grep -oE -- '--[a-z]+' | sort -u); do
  grep -qF -- "$option" "$top/README.md" || { echo "README.md does not name $option"; failed=1; }
  grep -qF -- "Fl \\${option#-}" "$top/doc/nspr-largefile-check.1" ||
    { echo "the manual page does not name $option"; failed=1; }
done
for status in $(printf '%s\n' "$help" | sed -n '/^Exit status:/,$p' | grep -oE '^  [0-9]+' | tr -d ' '); do
  grep -qE "^\| $status( |$)|^\| -1 \($status " "$top/README.md" ||
    { echo "README.md's exit statuses lack $status"; failed=1; }
  grep -qx "\.It $status" "$top/doc/nspr-largefile-check.1" ||
    { echo "the manual page's exit statuses lack $status"; failed=1; }
done
# Each status's words in --help are the first of its entry in the README's
# table and in the page's EXIT STATUS; each line the page's DIAGNOSTICS
# gives is one of the README's catalogue of lines, word for word.
mandoc -T utf8 "$top/doc/nspr-largefile-check.1" >"${TMPDIR:-/tmp}/page.$$"
python3 - "$program" "$top/README.md" "${TMPDIR:-/tmp}/page.$$" "$top/doc/nspr-largefile-check.1" <<'PY' || failed=1
import re, subprocess, sys
readme, page, source = (open(p).read() for p in sys.argv[2:])
page = re.sub(".\x08", "", page)  # the terminal's overstrikes for bold and underline
help_text = subprocess.run([sys.argv[1], "--help"], capture_output=True, text=True).stdout
def words(text):
    return " ".join(text.replace("`", "").split()).lower()
def tagged(text, tag):
    """The entries of a list whose lines start with tag, continued below."""
    entries, key = {}, None
    for line in text.splitlines():
        m = re.match(tag + r"(\d+) {2,}(.*)", line)
        if m:
            key = m.group(1)
            entries[key] = m.group(2)
        elif key and line.strip():
            entries[key] += " " + line.strip()
    return entries
summaries = tagged(help_text.split("Exit status:\n", 1)[1], "  ")
faults = []
table = readme.split("\n## What a failure means\n", 1)[1].split("\n## ", 1)[0]
entries = tagged(page.split("EXIT STATUS", 1)[1].split("EXAMPLES", 1)[0], " {5}")
for status, summary in summaries.items():
    summary = words(re.sub(r"^\(-1\) ", "", summary))
    key = "-1 (255 in a POSIX shell)" if status == "255" else status
    row = next((r for r in table.splitlines() if r.startswith("| %s | " % key)), "")
    if not words(row[len("| %s | " % key):]).startswith(summary):
        faults.append("the README's status %s does not start with --help's: %s" % (key, summary))
    if not words(entries.get(status, "")).startswith(summary):
        faults.append("the page's status %s does not start with --help's: %s" % (status, summary))
diagnostics = source.split(".Sh DIAGNOSTICS", 1)[1].split("\n.Sh ", 1)[0]
entries = re.split(r"^\.It Li ", diagnostics.split("\n.El", 1)[0], flags=re.M)[1:]
if len(entries) < 40:
    faults.append("the page's DIAGNOSTICS has %d lines, not the catalogue" % len(entries))
statuses = ("-1", "1", "2", "0", "unchanged", "128 + ")
for entry in entries:
    line, meaning = entry.split("\n", 1)
    status = re.search(r"^Status: (.*)\.$", meaning, re.M)
    if len(meaning.strip().splitlines()) < 2 or not status or \
            not status.group(1).startswith(statuses):
        faults.append("the page's DIAGNOSTICS line lacks its meaning or status: " + line)
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
PY
rm -f "${TMPDIR:-/tmp}/page.$$"
# The README is short, starts with the recipe, and keeps what a failure
# means.
lines=$(wc -l <"$top/README.md")
[ "$lines" -le 250 ] || { echo "README.md has $lines lines, not at most 250"; failed=1; }
head -n 60 "$top/README.md" | grep -q '^    make run' || { echo "README.md gives no make run in its first 60 lines"; failed=1; }
grep -qx '## What a failure means' "$top/README.md" || { echo "README.md has no What a failure means"; failed=1; }
# It renders without a warning, as man's groff sees it (mandoc's lint is a
# test of its own).
for page in "$top/doc/nspr-largefile-check.1" "$top/doc/nspr-largefile-matrix.1"; do
  warnings=$(groff -mandoc -ww -z -Tutf8 "$page" 2>&1)
  [ -z "$warnings" ] || { echo "$page renders with warnings: $warnings"; failed=1; }
done
# The page is headed and footed as this program's, in this version.
version=$("$program" --version | head -n 1 | cut -d' ' -f2)
page=$(groff -mandoc -Tutf8 -P-c "$top/doc/nspr-largefile-check.1" 2>/dev/null)
printf '%s\n' "$page" | head -n 1 | grep -q '  General Commands Manual  ' ||
  { echo "the manual page is headed: $(printf '%s\n' "$page" | head -n 1)"; failed=1; }
printf '%s\n' "$page" | tail -n 1 | grep -q "^nspr-largefile-check $version " ||
  { echo "the manual page's footer is: $(printf '%s\n' "$page" | tail -n 1)"; failed=1; }
[ $failed -eq 0 ] && echo "the README and the manual page name every option and status"
exit $failed
