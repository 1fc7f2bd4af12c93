#!/usr/bin/python3
"""The matrix of many reports, from real reports of the program and changes
made of them: by default a row per outcome class with only the checks not
ok somewhere, each FAIL known or new, and --fail-on-new; with --full, rows
by platform, columns by check in the program's order,
one row for runs that agree and a marked row each for runs that disagree,
the text form within 80 and 200 columns, Markdown's cells, an HTML page that
needs nothing else, and a status of 2 with one line for what is no report.

Usage: matrix_test.py PROGRAM MATRIX"""

import copy
import json
import os
import re
import subprocess
import sys
import tempfile


def report(program, args, directory):
    run = subprocess.run([program, "--format=json", *args, directory],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    return json.loads(run.stdout)


def matrix(program, args, columns=None):
    env = dict(os.environ)
    env.pop("COLUMNS", None)
    if columns:
        env["COLUMNS"] = str(columns)
    return subprocess.run([program, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=env, check=False)


def write(directory, name, document):
    path = os.path.join(directory, name + ".json")
    with open(path, "wb") as f:
        if isinstance(document, bytes):
            f.write(document)
        elif isinstance(document, str):
            f.write(document.encode())
        else:
            f.write(json.dumps(document).encode())
    return path


def markdown_rows(text):
    """The table's rows as lists of cells, the heading first."""
    rows = [[cell.strip() for cell in line[1:-1].split(" | ")] for line in text.splitlines()
            if line.startswith("|")]
    return [row for row in rows if row[0] != "---"]


class Faults:
    def __init__(self):
        self.list = []

    def expect(self, ok, what):
        if not ok:
            self.list.append(what)


def other_platform(document, build, release):
    changed = copy.deepcopy(document)
    changed["platform"]["build"] = build
    changed["platform"]["kernel"]["release"] = release
    return changed


def damaged_reports(quick):
    """(name, contents, what the line must say)"""
    cut = json.dumps(quick)[:-40]
    other = {"name": "some-other-tool", "results": []}
    version_2 = dict(quick, format_version=2)
    without_result = copy.deepcopy(quick)
    del without_result["checks"][1]["result"]
    name_a_number = copy.deepcopy(quick)
    name_a_number["program"]["name"] = 5
    check_name_a_number = copy.deepcopy(quick)
    check_name_a_number["checks"][1]["name"] = 5
    text = json.dumps(quick)
    bits = '"pointer_bits": %d' % quick["platform"]["pointer_bits"]
    return [
        ("cut", cut, "is not JSON, or is cut short"),
        ("another_programs", other, "is not a report of nspr-largefile-check"),
        ("name_a_number", name_a_number, "is not a report of nspr-largefile-check"),
        ("version_2", version_2, "has format_version 2, which this matrix does not know"),
        ("no_result", without_result, "is refused by the report's schema, at checks/1: has no result"),
        ("check_name_a_number", check_name_a_number,
         "is refused by the report's schema, at checks/1/name: is an integer, not a string"),
        ("nan", text.replace(bits, '"pointer_bits": NaN'),
         "holds NaN or Infinity, which JSON has no number for, at platform/pointer_bits"),
        ("overflow", text.replace(bits, '"pointer_bits": 1e400'),
         "holds a number that no double can hold, at platform/pointer_bits"),
        ("bad_utf8", text.replace('"file_system": "', '"file_system": "\\u00e9').encode()
         .replace(b"\\u00e9", b"\xc3"), "is not valid UTF-8 at byte"),
        ("duplicate_key", text.replace(bits, bits + ", " + bits),
         'has the key "pointer_bits" twice, at platform'),
    ]


def check_damaged(matrix_program, quick, work, faults):
    for name, contents, line in damaged_reports(quick):
        directory = os.path.join(work, name)
        os.mkdir(directory)
        good = write(directory, "a_good_one", quick)
        bad = write(directory, "z_" + name, contents)
        for args in ([good, bad], [directory]):
            run = matrix(matrix_program, args)
            err = run.stderr.decode()
            faults.expect(run.returncode == 2, "%s: status %d" % (name, run.returncode))
            faults.expect(run.stdout == b"", "%s: something was written" % name)
            faults.expect(err.startswith("nspr-largefile-matrix: %s: %s" % (bad, line)) and
                          err.count("\n") == 1, "%s: said %r" % (name, err))
    for args, line in (([os.path.join(work, "missing.json")], "missing.json: "),
                       ([work + "/cut", "--format=pdf"], "unknown format 'pdf'"),
                       ([work + "/cut", "--format", "pdf"], "unknown format 'pdf'"),
                       ([work + "/cut", "--platform"], "option '--platform' needs a value"),
                       ([], "no REPORT given")):
        run = matrix(matrix_program, args)
        faults.expect(run.returncode == 2 and line in run.stderr.decode() and not run.stdout,
                      "%s: status %d, said %r" % (args, run.returncode, run.stderr))


def check_rows(matrix_program, reports, work, faults):
    """Three platforms, one of them run three times: twice the same, once not."""
    quick, calls = reports["quick"], reports["calls"]
    differing = copy.deepcopy(quick)
    differing["checks"][-1].update(result="not_run", reason="the disk went away")
    differing.update(status=-1, verdict="not judged", not_judged="the disk went away")
    directory = os.path.join(work, "rows")
    os.mkdir(directory)
    write(directory, "a_quick", quick)
    write(directory, "b_quick_again", quick)
    write(directory, "c_quick_differs", differing)
    write(directory, "d_arm", other_platform(quick, "arm-linux-gnueabihf", "6.1.0-arm"))
    write(directory, "e_mips", other_platform(calls, "mipsel-linux-gnu", "6.1.0-mips"))
    run = matrix(matrix_program, ["--full", "--format=markdown", directory])
    faults.expect(run.returncode == 0, "markdown: status %d: %r" % (run.returncode, run.stderr))
    apart = matrix(matrix_program, ["--format", "markdown", "--platform", "build,kernel", directory])
    joined = matrix(matrix_program, ["--format=markdown", "--platform=build,kernel", directory])
    faults.expect(apart.returncode == 0 and apart.stdout == joined.stdout,
                  "--format markdown --platform build,kernel is not their forms with '='")
    rows = markdown_rows(run.stdout.decode())
    heading, body = rows[0], rows[1:]
    names = [c["name"] for c in calls["checks"]]
    faults.expect(heading == ["reports", "build", "C library", "kernel", "file system", "NSPR",
                              "library"] + names,
                  "markdown: heading %r" % heading)
    faults.expect([row[0] for row in body] ==
                  ["a_quick, b_quick_again (runs of this platform differ)",
                   "c_quick_differs (runs of this platform differ)", "d_arm", "e_mips"],
                  "markdown: rows %r" % [row[0] for row in body])
    column = 7 + len(quick["checks"]) - 1
    faults.expect(body[0][column] == "ok" and
                  body[1][column] == "*not judged*: the disk went away",
                  "markdown: the differing cell is %r" % body[1][column])
    for row, document in ((body[0], quick), (body[3], calls)):
        for check, cell in zip(document["checks"], row[7:]):
            word = {"passed": "ok", "failed": "**FAIL**", "not_run": "*not judged*"}
            faults.expect(cell.startswith(word[check["result"]]),
                          "markdown: %s is %r" % (check["name"], cell))
    # A quick run has no calls: their cells are blank.
    faults.expect(body[2][7 + len(quick["checks"]):] == [""] * (len(names) - len(quick["checks"])),
                  "markdown: a quick run's calls are %r" % body[2][7 + len(quick["checks"]):])
    faults.expect(calls["directory"] not in run.stdout.decode(), "markdown: a run's path shows")
    return directory


def check_text(matrix_program, directory, quick, faults):
    """At 80 and 200 columns, with a library path longer than either."""
    long_path = copy.deepcopy(quick)
    long_path["nspr"]["library"] = "/" + "x" * 240 + "/libnspr4.so"
    write(directory, "f_long_path", long_path)
    for columns in (80, 200):
        run = matrix(matrix_program, ["--full", directory], columns)
        lines = run.stdout.decode().splitlines()
        faults.expect(run.returncode == 0 and lines, "text at %d: status %d" % (columns, run.returncode))
        longest = max(len(line) for line in lines)
        faults.expect(longest <= columns, "text at %d: a line of %d" % (columns, longest))
        headers = [line for line in lines if re.fullmatch(r" +1( +[0-9]+)*", line) or
                   re.fullmatch(r" +[0-9]+( +[0-9]+)*", line)]
        bands = 1 if columns == 200 else 2
        faults.expect(len(headers) == bands, "text at %d: %d bands" % (columns, len(headers)))
        faults.expect(any(line.startswith("B* ") for line in lines) and
                      any(line.strip().endswith("/libnspr4.so") for line in lines) and
                      any("not judged: the disk went away" in line for line in lines),
                      "text at %d: no marked row or reason" % columns)


def check_html(matrix_program, directory, faults):
    run = matrix(matrix_program, ["--full", "--format=html", directory])
    page = run.stdout.decode()
    faults.expect(run.returncode == 0 and page.startswith("<!DOCTYPE html>"), "html: no page")
    for outside in ("http", "src=", "<script", "<link", "url("):
        faults.expect(outside not in page, "html: %r in the page" % outside)
    faults.expect(page.count("<tr") == 5, "html: %d rows" % page.count("<tr"))
    faults.expect('class="not-judged" title="' in page and
                  "the disk went away</span>" in page, "html: the not judged cell")
    faults.expect('class="fail" title="PR_' in page and "[known: " in page,
                  "html: a known FAIL cell with its line")


def fleet(calls, work):
    """50 reports of three outcomes on platforms that differ in kernel and
    file system: Debian's known FAILs (30), all passed (15), and a new FAIL
    beside the known ones (5). Returns the directory and the new one's
    reports."""
    passing = copy.deepcopy(calls)
    for check in passing["checks"]:
        if check["result"] == "failed":
            check.update(result="passed", got=None, expected=None, nspr_error=None,
                         system_error=None, known=None)
    passing.update(status=0, verdict="passed")
    new = copy.deepcopy(calls)
    write_check = next(c for c in new["checks"] if c["name"].startswith("PR_Write at "))
    write_check.update(result="failed", got="wrote them at 0x60000 too")
    # A report of the format before the table of known failures came in.
    for check in new["checks"]:
        check.pop("known", None)
    directory = os.path.join(work, "fleet")
    os.mkdir(directory)
    systems = ["ext4", "xfs", "btrfs", "nfs4"]
    new_names = []
    for i in range(50):
        document = calls if i < 30 else passing if i < 45 else new
        changed = other_platform(document, document["platform"]["build"], "6.1.0-%d" % i)
        changed["file_system"] = systems[i % len(systems)]
        name = "host%02d" % i
        write(directory, name, changed)
        if i >= 45:
            new_names.append(name)
    return directory, new_names


def check_classes(matrix_program, calls, work, faults):
    """The default view: a row per outcome class, only the checks not ok on
    some row, each FAIL known or new; --fail-on-new on the new one."""
    directory, new_names = fleet(calls, work)
    run = matrix(matrix_program, ["--format=markdown", directory])
    out = run.stdout.decode()
    faults.expect(run.returncode == 0, "classes: status %d: %r" % (run.returncode, run.stderr))
    rows = markdown_rows(out)
    heading, body = rows[0], rows[1:]
    faults.expect(len(body) == 3, "classes: %d rows" % len(body))
    failing = [c["name"] for c in calls["checks"] if c["result"] == "failed"]
    write_name = next(c["name"] for c in calls["checks"] if c["name"].startswith("PR_Write at "))
    wanted = [c["name"] for c in calls["checks"] if c["name"] in failing or c["name"] == write_name]
    faults.expect(heading[7:] == wanted, "classes: the checks shown are %r, not %r" %
                  (heading[7:], wanted))
    hidden = len(calls["checks"]) - len(wanted)
    faults.expect(out.startswith("3 outcome classes of 50 platforms, from 50 reports; %d checks "
                                 "not ok somewhere, and %d checks ok wherever they ran; " %
                                 (len(wanted), hidden)),
                  "classes: the summary is %r" % out.splitlines()[0])
    known_fails = len(failing) * 2
    faults.expect("; %d FAILs, %d known, 1 new." % (known_fails + 1, known_fails) in
                  out.splitlines()[0], "classes: the counts are %r" % out.splitlines()[0])
    by_first = {row[0].split(", ")[0]: row for row in body}
    faults.expect(sorted(by_first) == ["host00", "host30", "host45"],
                  "classes: rows start %r" % sorted(by_first))
    known_row, new_row = by_first.get("host00"), by_first.get("host45")
    if known_row and new_row:
        faults.expect(known_row[0] == ", ".join("host%02d" % i for i in range(30)),
                      "classes: the known class names %r" % known_row[0])
        faults.expect(known_row[3] == ", ".join("Linux 6.1.0-%d %s" % (i, calls["platform"]
                                                ["kernel"]["machine"]) for i in range(30)),
                      "classes: the known class's kernels are %r" % known_row[3][:200])
        faults.expect(known_row[4] == "ext4, xfs, btrfs, nfs4",
                      "classes: the file systems are %r" % known_row[4])
        cells = dict(zip(heading, new_row))
        faults.expect(cells[write_name] == "**NEW FAIL**: wrote them at 0x60000 too \\[new\\]",
                      "classes: the new FAIL is %r" % cells[write_name])
        for name in failing:
            faults.expect(re.fullmatch(r"\*\*FAIL\*\*: .* \\\[known: [a-z0-9-]+\\\]",
                                       cells[name]) is not None,
                          "classes: the known FAIL of an old report is %r" % cells[name])
    full = matrix(matrix_program, ["--full", "--format=markdown", directory])
    faults.expect(len(markdown_rows(full.stdout.decode())) == 51,
                  "--full: %d rows" % (len(markdown_rows(full.stdout.decode())) - 1))
    gate = matrix(matrix_program, ["--fail-on-new", directory])
    err = gate.stderr.decode()
    faults.expect(gate.returncode == 1 and gate.stdout and err.count("\n") == 1 and
                  err.startswith("nspr-largefile-matrix: " + ", ".join(new_names) +
                                 ": a FAIL no known failure explains: " + write_name),
                  "--fail-on-new: status %d, said %r" % (gate.returncode, err))
    for name in new_names:
        os.remove(os.path.join(directory, name + ".json"))
    gate = matrix(matrix_program, ["--fail-on-new", directory])
    faults.expect(gate.returncode == 0 and not gate.stderr,
                  "--fail-on-new without the new: status %d, said %r" %
                  (gate.returncode, gate.stderr))


# What reaches no form raw: C0 but the line breaks each form writes itself,
# DEL, C1 and the bidirectional controls.
RAW = re.compile("[\x00-\x08\x0b-\x1f\x7f\x80-\x9f\u202a-\u202e\u2066-\u2069]")
HOSTILE = "ext4\x1b[2J\x1b]0;pwned\x07\r\nFAKE\u202e\u0085\x00|"


def check_hostile(matrix_program, reports, work, faults):
    """Control characters in every kind of field, and a field of 16 MB."""
    hostile = copy.deepcopy(reports["calls"])
    hostile["file_system"] = HOSTILE
    hostile["nspr"]["library"] = HOSTILE
    hostile["platform"]["kernel"]["release"] = HOSTILE
    failed = next(c for c in hostile["checks"] if c["result"] == "failed")
    failed["got"] = HOSTILE
    hostile["checks"][0]["name"] += HOSTILE
    huge = copy.deepcopy(reports["quick"])
    huge["file_system"] = "x" * (16 << 20)
    directory = os.path.join(work, "hostile")
    os.mkdir(directory)
    write(directory, "hostile\x1b]0;name", hostile)
    write(directory, "quick", reports["quick"])
    huge_path = write(work, "huge", huge)
    for form in ("text", "markdown", "html"):
        run = matrix(matrix_program, ["--full", "--format=" + form, directory])
        out = run.stdout.decode()
        faults.expect(run.returncode == 0, "hostile %s: status %d" % (form, run.returncode))
        faults.expect(not RAW.search(out), "hostile %s: raw %r" %
                      (form, RAW.search(out).group() if RAW.search(out) else ""))
        # (Markdown's own escapes of its markup taken away.)
        shown = re.sub(r"\\([\\|*`<>\[\]_])", r"\1", out) if form == "markdown" else out
        faults.expect("\\x1B[2J\\x1B]0;pwned\\x07\\r\\nFAKE\\u202E\\u0085\\x00" in shown,
                      "hostile %s: the escapes are not shown" % form)
        if form == "markdown":
            rows = [line for line in out.splitlines() if line.startswith("|")]
            faults.expect(len(rows) == len(out.splitlines()) - 2 == 4,
                          "hostile markdown: %d lines, %d rows" % (len(out.splitlines()), len(rows)))
        run = matrix(matrix_program, ["--format=" + form, huge_path], 80)
        faults.expect(run.returncode == 0 and run.stdout.count(b"x") >= 16 << 20,
                      "16 MB field, %s: status %d, %d of it shown" %
                      (form, run.returncode, run.stdout.count(b"x")))


def main(program, matrix_program):
    faults = Faults()
    with tempfile.TemporaryDirectory() as work:
        run_dir = os.path.join(work, "runs")
        os.mkdir(run_dir)
        reports = {"quick": report(program, ["--quick"], run_dir),
                   "calls": report(program, ["--quick", "--all"], run_dir)}
        check_damaged(matrix_program, reports["quick"], work, faults)
        directory = check_rows(matrix_program, reports, work, faults)
        check_html(matrix_program, directory, faults)
        check_text(matrix_program, directory, reports["quick"], faults)
        check_hostile(matrix_program, reports, work, faults)
        check_classes(matrix_program, reports["calls"], work, faults)
    for fault in faults.list:
        print(fault)
    print("%d faults" % len(faults.list))
    return 1 if faults.list else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
