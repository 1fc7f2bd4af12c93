#!/usr/bin/python3
"""The matrix takes exactly the reports that python3-jsonschema finds valid
against the report's schema, with the validator its $schema names, and
refuses the rest with status 2 and one line: a few thousand reports
mutated from real ones (values of other types and sizes, keys added,
dropped and renamed), none of which may crash it.

Usage: mutation_test.py PROGRAM MATRIX SCHEMA [COUNT]
(MUTATION_SEED= picks other mutations than the test's own.)"""

import concurrent.futures
import copy
import json
import os
import random
import subprocess
import sys
import tempfile

import jsonschema

# Values of every JSON type and of sizes a report does not have.
VALUES = [None, True, False, 0, -1, 7, 2 ** 70, -(2 ** 70), 1.5, 1.0, -0.5, 1e300, "", "x",
          "x" * 5000, "ünï\u202ecode\u0085", "\x1b[2J", [], [1, "a"], [None] * 3, {}, {"k": 1},
          {"name": "x", "result": "passed"}]


def places(node, path=()):
    """Every place in the document: the path to it, the root's () first."""
    yield path
    if isinstance(node, dict):
        for key, value in node.items():
            yield from places(value, path + (key,))
    elif isinstance(node, list):
        for i, value in enumerate(node):
            yield from places(value, path + (i,))


def at(node, path):
    for step in path:
        node = node[step]
    return node


def mutated(document, rng):
    """A copy of the document with one to three changes."""
    doc = copy.deepcopy(document)
    for _ in range(rng.choice((1, 1, 2, 3))):
        path = rng.choice(list(places(doc)))
        kind = rng.choice(("value", "value", "drop", "rename", "add", "size"))
        if not path:
            kind = "add"
        parent = at(doc, path[:-1]) if path else None
        node = at(doc, path)
        if kind == "value":
            parent[path[-1]] = copy.deepcopy(rng.choice(VALUES))
        elif kind == "drop":
            del parent[path[-1]]
        elif kind == "rename" and isinstance(parent, dict):
            parent[path[-1] + rng.choice(("_", "s", "X"))] = parent.pop(path[-1])
        elif kind == "add" and isinstance(node, dict):
            node[rng.choice(("extra", "name", "status", "result", "reason"))] = \
                copy.deepcopy(rng.choice(VALUES))
        elif kind == "add" and isinstance(node, list):
            node.append(copy.deepcopy(rng.choice(node + VALUES)))
        elif kind == "size" and isinstance(node, str):
            parent[path[-1]] = rng.choice(("", node * 50))
        elif kind == "size" and isinstance(node, list):
            parent[path[-1]] = rng.choice(([], node * 3))
        else:
            parent[path[-1]] = copy.deepcopy(rng.choice(VALUES))
    return doc


def report(program, args, directory):
    run = subprocess.run([program, "--format=json", *args, directory],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    return json.loads(run.stdout)


def judged(matrix_program, path):
    """The status and what was said: the text form's, and where it took the
    report, the first of the other forms' that did not end with status 0."""
    for form in ("text", "markdown", "html"):
        run = subprocess.run([matrix_program, "--format=" + form, path],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
        if run.returncode != 0:
            break
    return run.returncode, run.stderr.decode(errors="replace")


def main(program, matrix_program, schema_path, count):
    with open(schema_path) as f:
        schema = json.load(f)
    validator = jsonschema.validators.validator_for(schema)(schema)
    faults = []
    with tempfile.TemporaryDirectory() as work:
        run_dir = os.path.join(work, "runs")
        os.mkdir(run_dir)
        originals = [report(program, ["--quick"], run_dir),
                     report(program, ["--quick", "--all"], run_dir)]
        rng = random.Random(int(os.environ.get("MUTATION_SEED", "51")))
        cases = []
        for i in range(count):
            doc = mutated(rng.choice(originals), rng)
            path = os.path.join(work, "%04d.json" % i)
            with open(path, "w") as f:
                json.dump(doc, f)
            cases.append((path, validator.is_valid(doc)))
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            results = list(pool.map(lambda c: judged(matrix_program, c[0]), cases))
        valid = 0
        for (path, is_valid), (status, err) in zip(cases, results):
            valid += is_valid
            wanted = 0 if is_valid else 2
            if status != wanted or (status == 2 and (err.count("\n") != 1 or
                                                     not err.startswith("nspr-largefile-matrix: "))):
                with open(path) as f:
                    faults.append("%s: status %d, jsonschema says %s, said %r: %s" %
                                  (os.path.basename(path), status,
                                   "valid" if is_valid else "invalid", err, f.read()[:300]))
        print("%d reports, %d valid by jsonschema" % (count, valid))
        if valid == 0 or valid == count:
            faults.append("the mutations gave only one verdict")
    for fault in faults[:20]:
        print(fault)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3],
                  int(sys.argv[4]) if len(sys.argv) == 5 else 3000))
