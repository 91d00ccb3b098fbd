#!/usr/bin/env python3
"""Checks that a hostrun stops a plug-in that writes into its object header:

  check_header_stop.py [--wine WINE] HOSTRUN PLUGIN_DIR CLASS

hostrun must exit with status 3, print nothing on standard output and one
line on standard error naming the class and the header word."""
import argparse
import subprocess
import sys

from outcome import report


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def check(args):
    command = [args.hostrun, "--path", args.plugins, "-e", "bang", "-e", "bang", args.cls]
    if args.wine:
        command = [args.wine, args.hostrun, "--path", windows_path(args.plugins), "-e", "bang", args.cls]
    done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    out = done.stdout.decode("utf-8", "replace")
    err = done.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
    expected = f"stand-in host: {args.cls} wrote into its object header, word 4 of 4 (outlet list); stopped\n"
    problems = []
    if done.returncode != 3:
        problems.append(f"exit status {done.returncode}, not 3")
    if out:
        problems.append(f"standard output not empty: {out[:200]!r}")
    if err != expected:
        problems.append(f"standard error {err[:300]!r}, not {expected!r}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine")
    parser.add_argument("hostrun")
    parser.add_argument("plugins")
    parser.add_argument("cls")
    args = parser.parse_args()
    return report([args.cls], lambda _: check(args))


if __name__ == "__main__":
    sys.exit(main())
