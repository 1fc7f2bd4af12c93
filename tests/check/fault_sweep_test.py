#!/usr/bin/python3
"""One system fault at a time, at each file call a clean run makes once its
report has begun: strace fails that call (EIO, and EINTR for reads, seeks
and opens), and the run must still tell the truth. No check fails that
passes in the clean run, the process ends with a status of the program's,
JSON is whole and says that status, and TAP gives each check JSON's result
or bails out.

Exits 77 (skipped) with a line saying why where strace cannot trace here (a
chroot or an emulator that refuses ptrace).

Usage: fault_sweep_test.py PROGRAM"""

import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile

SKIPPED = 77
ARGS = ["--quick", "--all"]
# The file calls faulted, and those also interrupted. Writes to standard
# output have their own rule (lost output), and are left alone.
CALLS = ["openat", "read", "pread64", "lseek", "newfstatat", "fstat", "fstatfs", "statfs",
         "ftruncate", "pwrite64", "mmap", "flock", "getdents64", "unlinkat", "mkdirat",
         "readlink", "fchmod", "fchmodat", "getxattr", "fallocate", "fdatasync", "fsync"]
INTERRUPTED = {"openat", "read", "pread64", "lseek"}
STATUSES = {0: 0, 1: 1, 255: -1}


def traced(program, directory, form):
    """The file calls of a clean run in form: how many of each name it made
    before its report began (its first call on the directory), and each
    after, as (name, its number among those after)."""
    with tempfile.NamedTemporaryFile("r", suffix=".trace") as trace:
        run = subprocess.run(["strace", "-f", "-qq", "-o", trace.name, "-e",
                              "trace=" + ",".join(CALLS), program, *ARGS, "--format=" + form,
                              directory],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        lines = trace.read().splitlines()
    if run.returncode not in STATUSES:
        return None, None
    before, after, begun = {}, [], False
    for line in lines:
        m = re.match(r"(?:\[pid\s+\d+\]\s+|\d+\s+)?(\w+)\(", line)
        if not m:
            continue
        begun = begun or directory in line
        name = m.group(1)
        if begun:
            after.append((name, sum(1 for n, _ in after if n == name) + 1))
        else:
            before[name] = before.get(name, 0) + 1
    return before, after


def run_faulted(program, directory, form, call, when, error):
    inject = "inject=%s:error=%s:when=%d" % (call, error, when)
    return subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call,
                           "-e", inject, program, *ARGS, "--format=" + form, directory],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)


def tap_results(text):
    """Each point's result, "passed", "failed" or "not_run", and whether it
    bailed out."""
    results = []
    for line in text.splitlines():
        if line.startswith("not ok "):
            results.append("failed")
        elif line.startswith("ok "):
            results.append("not_run" if " # SKIP " in line else "passed")
    return results, any(line.startswith("Bail out!") for line in text.splitlines())


# Said of a faulted run that came out as the clean one: a fault that the
# run met nowhere, or that it got past. Some are; all would be no sweep.
UNCHANGED = "unchanged"


def clean_status(clean):
    return 1 if "failed" in clean.values() else 0


def judge(program, work, clean, before, case):
    call, nth, error = case
    what = "%s #%d after the report began, %s" % (call, nth, error)
    faults = []
    directory = tempfile.mkdtemp(dir=work)
    j = run_faulted(program, directory, "json", call, before["json"].get(call, 0) + nth, error)
    t = run_faulted(program, directory, "tap", call, before["tap"].get(call, 0) + nth, error)
    for form, r in (("json", j), ("tap", t)):
        if r.returncode not in STATUSES:
            faults.append("%s: %s ended with %d: %s" % (what, form, r.returncode,
                                                        r.stderr.decode(errors="replace")[-300:]))
    try:
        document = json.loads(j.stdout)
    except ValueError:
        return faults + ["%s: the JSON report is not whole: %r" % (what, j.stdout[-200:])]
    if STATUSES.get(j.returncode) != document.get("status"):
        faults.append("%s: JSON says status %r, the run ended with %d" %
                      (what, document.get("status"), j.returncode))
    results = {c["name"]: c["result"] for c in document.get("checks", [])}
    for name, result in clean.items():
        if result == "passed" and results.get(name) == "failed":
            faults.append("%s: %s fails, which passes in a clean run" % (what, name))
    if results == clean and document.get("status") == clean_status(clean):
        faults.append(UNCHANGED)
    points, bailed = tap_results(t.stdout.decode(errors="replace"))
    wanted = [c["result"] for c in document.get("checks", [])]
    if not bailed and points != wanted:
        faults.append("%s: TAP gives %s where JSON gives %s" % (what, points, wanted))
    subprocess.run(["rm", "-rf", directory], check=False)
    return faults


def main(program):
    if subprocess.run(["strace", "-qq", "-o", "/dev/null", "true"], stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL, check=False).returncode != 0:
        print("skipped: strace cannot trace here (ptrace refused)")
        return SKIPPED
    with tempfile.TemporaryDirectory() as work:
        directory = tempfile.mkdtemp(dir=work)
        clean_run = subprocess.run([program, *ARGS, "--format=json", directory],
                                   stdout=subprocess.PIPE, check=False)
        clean = {c["name"]: c["result"] for c in json.loads(clean_run.stdout)["checks"]}
        before, calls = {}, None
        for form in ("json", "tap"):
            before[form], calls = traced(program, directory, form)
        if not calls:
            print("no file call was traced after the report began")
            return 1
        cases = [(call, nth, "EIO") for call, nth in calls]
        cases += [(call, nth, "EINTR") for call, nth in calls if call in INTERRUPTED]
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            found = list(pool.map(lambda c: judge(program, work, clean, before, c), cases))
    unchanged = sum(UNCHANGED in fs for fs in found)
    faults = [f for fs in found for f in fs if f != UNCHANGED]
    if unchanged > len(cases) // 2:
        faults.append("%d of %d faulted runs came out as the clean one: the faults did not "
                      "reach the program" % (unchanged, len(cases)))
    for fault in faults[:30]:
        print(fault)
    print("%d faults in %d faulted runs (%d came out as the clean one)" %
          (len(faults), len(cases), unchanged))
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1]))
