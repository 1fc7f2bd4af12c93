#!/usr/bin/python3
"""Reads a JSON report with Python's json, validates it against its schema
with jsonschema, and prints what it holds, one NAME=VALUE a line: the
counts of its checks by result and of the failed ones known, its status, why it judged nothing, the
file it asks to delete, the file system and the platform.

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
    print("known=%d" % sum(1 for c in report["checks"] if c.get("known")))
    print("status=%d" % report["status"])
    print("not_judged=%s" % (report["not_judged"] or ""))
    print("delete=%s" % (report["delete"] or ""))
    print("how=%s" % ((report["preparation"] or {}).get("how", "")))
    print("verdict=%s" % report["verdict"])
    print("file_system=%s" % (report["file_system"] or ""))
    platform = report["platform"]
    facts = {
        "build": platform["build"],
        "c_library": platform["c_library"]["name"],
        "c_library_version": platform["c_library"]["version"],
        "kernel_system": platform["kernel"]["system"],
        "kernel_release": platform["kernel"]["release"],
        "kernel_machine": platform["kernel"]["machine"],
        "wine_version": (platform["wine"] or {}).get("version"),
        "wine_host": (platform["wine"] or {}).get("host"),
        "pointer_bits": platform["pointer_bits"],
        "offset_bits": platform["offset_bits"],
        "page_size": platform["page_size"],
        "map_alignment": platform["map_alignment"],
    }
    for key, value in facts.items():
        print("%s=%s" % (key, "" if value is None else value))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
