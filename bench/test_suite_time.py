#!/usr/bin/env python3
"""The time of `make test` on a clean clone, as CI runs it on a machine of two cores.

Clones the repository's HEAD into a new folder, runs `make test JOBS=2` pinned to two cores
(packages already installed) and prints the wall time with its breakdown for each half of the
run (AddressSanitizer, ThreadSanitizer): configure, build (with the CPU seconds of compiling and
of linking), the tests; then the test programs and the tests that took longest.

    bench/test_suite_time.py [--cores 0,1] [--keep] [--report-only FOLDER]
"""
import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HALVES = (("asan", "AddressSanitizer"), ("tsan", "ThreadSanitizer"))


def run_timed(clone, cores, log_path):
    """Runs make test, stamping every line of its output with the seconds since the start."""
    start = time.monotonic()
    with open(log_path, "w") as log:
        process = subprocess.Popen(["taskset", "-c", cores, "make", "test", "JOBS=2"], cwd=clone,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
        for line in process.stdout:
            log.write(f"{time.monotonic() - start:9.2f} {line}")
        process.wait()
    return process.returncode, time.monotonic() - start


def ninja_steps(build):
    """(seconds, output) of every step of the last build in a folder's .ninja_log, each once."""
    steps = {}
    with open(os.path.join(build, ".ninja_log")) as log:
        for line in log:
            if line.startswith("#"):
                continue
            begin, end, _, output, command_hash = line.rstrip("\n").split("\t")
            steps.setdefault(command_hash, ((int(end) - int(begin)) / 1000, output))
    return list(steps.values())


def phase_times(log_path, build_folder):
    """Wall seconds of configure, build and tests of one half, from the stamped log."""
    stamps = []
    with open(log_path) as log:
        for line in log:
            seconds, _, text = line.lstrip().partition(" ")
            stamps.append((float(seconds), text.rstrip("\n")))
    marks = {}
    for seconds, text in stamps:
        if text.startswith("cmake -S") and build_folder in text:
            marks["configure"] = seconds
        elif text.startswith("cmake --build") and build_folder in text:
            marks["build"] = seconds
        elif text.startswith("ctest") and build_folder in text:
            marks["test"] = seconds
        elif text.startswith("Total Test time") and "test" in marks and "end" not in marks:
            marks["end"] = seconds
    return marks


def test_times(log_path, build_folder):
    """Seconds of every test in the half whose ctest ran on `build_folder`."""
    times = {}
    inside = False
    pattern = re.compile(r"Test +#\d+: (\S+) .*?(Passed|Failed|\*\*\*\S+|Not Run)\s+([\d.]+) sec")
    with open(log_path) as log:
        for line in log:
            text = line.lstrip().partition(" ")[2]
            if text.startswith("ctest"):
                inside = build_folder in text
            elif inside and (match := pattern.search(text)):
                times[match.group(1)] = float(match.group(3))
    return times


def report(clone, log_path, total):
    print(f"make test: {total / 60:.1f} min wall on two cores")
    for folder, name in HALVES:
        build = os.path.join(clone, "build", folder)
        if not os.path.isdir(build):
            continue
        marks = phase_times(log_path, f"build/{folder}")
        steps = ninja_steps(build)
        compile_seconds = sum(s for s, out in steps if out.endswith((".o", ".gch")))
        link_seconds = sum(s for s, out in steps if not out.endswith((".o", ".gch", ".cmake")) and "autogen" not in out)
        objects = sum(1 for _, out in steps if out.endswith((".o", ".gch")))
        configure = marks.get("build", 0) - marks.get("configure", 0)
        building = marks.get("test", 0) - marks.get("build", 0)
        testing = marks.get("end", 0) - marks.get("test", 0)
        print(f"\n{name}: configure {configure:.0f} s, build {building / 60:.1f} min "
              f"(compiling {objects} files {compile_seconds / 60:.1f} CPU-min, linking with the test listings "
              f"{link_seconds / 60:.1f} CPU-min), "
              f"tests {testing / 60:.1f} min")
        tests = test_times(log_path, f"build/{folder}")
        programs = collections.Counter()
        for test, seconds in tests.items():
            programs[test.split(":")[0]] += seconds
        print(f"  {len(tests)} tests; slowest programs (seconds of their tests, summed):")
        for program, seconds in programs.most_common(6):
            print(f"    {seconds:7.1f}  {program}")
        print("  slowest tests:")
        for test, seconds in sorted(tests.items(), key=lambda item: -item[1])[:5]:
            print(f"    {seconds:7.1f}  {test}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cores", default="0,1", help="the two cores to pin the run to")
    parser.add_argument("--keep", action="store_true", help="keep the clone")
    parser.add_argument("--report-only", metavar="FOLDER", help="report on an earlier run's clone")
    arguments = parser.parse_args()
    if arguments.report_only:
        clone = arguments.report_only
        log_path = os.path.join(clone, "test_suite_time.log")
        with open(log_path) as log:
            last = log.readlines()[-1]
        report(clone, log_path, float(last.split()[0]))
        return 0
    source = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True, check=True).stdout.strip()
    clone = tempfile.mkdtemp(prefix="wexo-suite-time-")
    subprocess.run(["git", "clone", "-q", source, clone], check=True)
    log_path = os.path.join(clone, "test_suite_time.log")
    code, total = run_timed(clone, arguments.cores, log_path)
    report(clone, log_path, total)
    print(f"\nlog: {log_path}" if arguments.keep or code != 0 else "")
    if code != 0:
        print(f"make test failed with {code}", file=sys.stderr)
    elif not arguments.keep:
        shutil.rmtree(clone, ignore_errors=True)
    return code


if __name__ == "__main__":
    sys.exit(main())
