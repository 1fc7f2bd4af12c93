#!/usr/bin/python3
"""Reads a JSON report with Python's json, validates it against its schema
with jsonschema, and prints what it holds, one NAME=VALUE a line: the
counts of its checks by result, its status, why it judged nothing, and the
file it asks to delete.

Usage: json_summary.py SCHEMA FILE"""

import json
import sys

import jsonschema


def main(schema_path, path):
    with open(schema_path) as f:
        schema = json.load(f)
    with open(path, encoding="utf-8") as f:
        report = json.load(f)
    jsonschema.validate(report, schema)
    results = [c["result"] for c in report["checks"]]
    print("valid=1")
    for result in ("passed", "failed", "not_run"):
        print("%s=%d" % (result, results.count(result)))
    print("status=%d" % report["status"])
    print("not_judged=%s" % (report["not_judged"] or ""))
    print("delete=%s" % (report["delete"] or ""))
    print("how=%s" % ((report["preparation"] or {}).get("how", "")))
    print("verdict=%s" % report["verdict"])


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
