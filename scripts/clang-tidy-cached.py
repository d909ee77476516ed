#!/usr/bin/env python3
"""Runs clang-tidy over this project's translation units in a compile database.

A unit found clean is remembered by a hash of what clang-tidy would see: its preprocessed source
(every header it includes, with their paths), its compile command, the .clang-tidy files and the
clang-tidy version. The next run skips it while that hash holds, so a run after a small change
takes seconds instead of minutes. Units with findings are never remembered: they report every time.
Exits non-zero when any unit has a finding.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys

PROJECT_FOLDERS = ("host", "services", "bench")
DIAGNOSTIC = re.compile(r"^\S+:\d+:\d+: (warning|error): ")
GENERATED_COUNT = re.compile(r"^\d+ .*generated\.$")


def project_units(database, root):
    """One entry per source file of the project (a file built into several targets appears once)."""
    units = {}
    for entry in database:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        relative = os.path.relpath(path, root)
        if relative.split(os.sep)[0] in PROJECT_FOLDERS and os.path.isfile(path):
            units.setdefault(relative, entry)
    return units


def tidy_configs(root):
    """The .clang-tidy files that can apply to the project's sources."""
    yield os.path.join(root, ".clang-tidy")
    for folder in PROJECT_FOLDERS:
        for directory, _subfolders, files in os.walk(os.path.join(root, folder)):
            if ".clang-tidy" in files:
                yield os.path.join(directory, ".clang-tidy")


def preprocess_command(entry):
    """The unit's compile command turned into one that prints the preprocessed source."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg != "-c" and not arg.startswith("-o"):
            out.append(arg)
    return out + ["-E"]


def unit_key(entry, salt):
    """The hash a clean result is remembered under, or None when the unit does not preprocess."""
    command = preprocess_command(entry)
    done = subprocess.run(command, cwd=entry["directory"], capture_output=True)
    if done.returncode != 0:
        return None
    digest = hashlib.sha256(salt)
    digest.update(json.dumps(command).encode())
    digest.update(done.stdout)
    return digest.hexdigest()


def check_unit(relative, entry, build_dir, cache_dir, salt):
    key = unit_key(entry, salt)
    if key and os.path.exists(os.path.join(cache_dir, key)):
        return relative, key, True, 0, ""
    done = subprocess.run(["clang-tidy", "-p", build_dir, "--quiet", relative], capture_output=True, text=True)
    output = done.stdout + done.stderr
    if done.returncode == 0 and key:
        open(os.path.join(cache_dir, key), "w").close()
    return relative, key, False, done.returncode, output


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()

    root = os.getcwd()
    with open(os.path.join(args.build_dir, "compile_commands.json")) as f:
        units = project_units(json.load(f), root)
    cache_dir = os.path.join(args.build_dir, "clang-tidy-cache")
    os.makedirs(cache_dir, exist_ok=True)
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, text=True).stdout
    salt = version.encode() + b"".join(
        path.encode() + open(path, "rb").read() for path in sorted(tidy_configs(root)))

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(lambda item: check_unit(*item, args.build_dir, cache_dir, salt), sorted(units.items())))

    # A finding in a header shows once, not once per unit that includes it.
    seen, failed = set(), []
    for relative, _key, _cached, status, output in results:
        if status != 0:
            failed.append(relative)
        show = True
        for line in output.splitlines():
            if DIAGNOSTIC.match(line):
                show = line not in seen
                seen.add(line)
            if show and not GENERATED_COUNT.match(line):
                print(line)

    # Remembered results of units that no longer exist in this form are dropped.
    kept = {key for _relative, key, _cached, status, _output in results if key and status == 0}
    for name in os.listdir(cache_dir):
        if name not in kept:
            os.remove(os.path.join(cache_dir, name))

    cached = sum(1 for result in results if result[2])
    print(f"clang-tidy: {len(results)} units, {cached} unchanged since a clean run, {len(failed)} with findings")
    for relative in failed:
        print(f"  {relative}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
