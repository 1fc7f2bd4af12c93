#!/usr/bin/python3
"""The JSON report's schema takes every document the program writes and
refuses each contradiction a table of changes makes of one: a verdict that
is no verdict, a status that its checks belie, a reason missing, offsets
below zero, what a check got on one that passed. The matrix, which checks
each report against the schema built into it, takes and refuses the same.

Usage: schema_test.py PROGRAM SCHEMA MATRIX"""

import os

import copy
import json
import subprocess
import sys
import tempfile

import jsonschema


def report(program, args, directory):
    run = subprocess.run([program, "--format=json", *args, directory],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    return json.loads(run.stdout)


def first(document, result):
    return next(c for c in document["checks"] if c["result"] == result)


def set_field(path, value):
    def change(document):
        target = document
        for key in path[:-1]:
            target = target[key]
        target[path[-1]] = value
    return change


def on_check(result, key, value):
    def change(document):
        first(document, result)[key] = value
    return change


def status(value, verdict=None):
    def change(document):
        document["status"] = value
        if verdict is not None:
            document["verdict"] = verdict
    return change


def passes_all(document):
    for check in document["checks"]:
        check.update(result="passed", got=None, expected=None, reason=None)
    document.update(status=1, verdict="failed 1 check")


# (name, the report it changes, the change)
CONTRADICTIONS = [
    ("verdict_banana", "quick", set_field(["verdict"], "banana")),
    ("passed_with_a_failed_check", "calls", status(0, "passed")),
    ("not_judged_without_a_reason", "unjudged", set_field(["not_judged"], None)),
    ("not_judged_with_an_empty_reason", "unjudged", set_field(["not_judged"], "")),
    ("status_1_with_every_check_passed", "quick", passes_all),
    ("passed_with_status_1", "quick", status(1)),
    ("negative_offset", "quick", on_check("passed", "offset", -1)),
    ("negative_position", "quick", on_check("passed", "position", -16)),
    ("got_on_a_passed_check", "quick", on_check("passed", "got", "0x0F")),
    ("expected_on_a_passed_check", "quick", on_check("passed", "expected", "0x0F")),
    ("not_run_without_a_reason", "unjudged", on_check("not_run", "reason", None)),
    ("reason_on_a_passed_check", "quick", on_check("passed", "reason", "because")),
    ("failed_check_when_not_judged", "calls", status(-1, "not judged")),
    ("empty_program_version", "quick", set_field(["program", "version"], "")),
    ("empty_nspr_version", "quick", set_field(["nspr", "version"], "")),
    ("a_status_of_2", "quick", status(2)),
    ("no_platform", "quick", lambda d: d.pop("platform")),
    ("a_check_without_a_result", "calls", lambda d: d["checks"][3].pop("result")),
    ("an_unknown_field", "quick", set_field(["platform", "shoe_size"], 42)),
    ("pointers_of_no_width", "quick", set_field(["platform", "pointer_bits"], "64")),
]


def matrix_refusal(matrix, document, work):
    """The matrix's status and standard error for the document, as a file."""
    path = os.path.join(work, "report.json")
    with open(path, "w") as f:
        json.dump(document, f)
    run = subprocess.run([matrix, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         check=False)
    refused = run.returncode == 2 and not run.stdout and \
        run.stderr.decode().startswith("nspr-largefile-matrix: %s: " % path) and \
        run.stderr.count(b"\n") == 1
    return run.returncode, refused


def main(program, schema_path, matrix):
    with open(schema_path) as f:
        schema = json.load(f)
    validator = jsonschema.Draft202012Validator(schema)
    faults = []
    with tempfile.TemporaryDirectory() as work:
        reports = {
            "quick": report(program, ["--quick"], work),
            "calls": report(program, ["--quick", "--all"], work),
            "unjudged": report(program, [], work + "/missing"),
        }
    reports["unjudged"]["checks"].append(
        dict(first(reports["quick"], "passed"), result="not_run", reason="no scratch file"))
    for name in reports:
        for error in validator.iter_errors(reports[name]):
            faults.append("%s: the real report is refused: %s" % (name, error.message))
    with tempfile.TemporaryDirectory() as work:
        for name in reports:
            if matrix_refusal(matrix, reports[name], work)[0] != 0:
                faults.append("%s: the matrix refuses the real report" % name)
        for name, base, change in CONTRADICTIONS:
            document = copy.deepcopy(reports[base])
            change(document)
            status_, refused = matrix_refusal(matrix, document, work)
            if not refused:
                faults.append("%s: the matrix takes it (status %d)" % (name, status_))
    if not any(c["result"] == "failed" for c in reports["calls"]["checks"]):
        faults.append("calls: this NSPR fails none of --all's calls; the table needs one")
    for name, base, change in CONTRADICTIONS:
        document = copy.deepcopy(reports[base])
        change(document)
        if validator.is_valid(document):
            faults.append("%s: the schema takes it" % name)
    for fault in faults:
        print(fault)
    print("%d contradictions, %d faults" % (len(CONTRADICTIONS), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
