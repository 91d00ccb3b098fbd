#!/usr/bin/env python3
"""Checks the exports and imports of a Windows file with MinGW's objdump -p:

  check_windows_pe.py --objdump OBJDUMP FILE [--exports NAME...]
                      [--host-dll DLL [--host-names FILE]] [--host-imports]
                      [--host-exports] [--needs DLL] [--no-platform-math]
                      [--no-test-code] [--requires NAME,...]

Every file must be a 64-bit x86 PE file (pei-x86-64, PE32+); with
--exports, a DLL that exports exactly these names. Imports: only the host's
DLL (--host-dll, MaxAPI.dll by default), KERNEL32.dll and the C runtime
(msvcrt.dll or the UCRT api sets) are allowed, so that no compiler run-time
DLL (libstdc++, libgcc, winpthread) has to be installed beside the file;
--needs DLL: that DLL must be among them; --host-imports: everything taken
from the host's DLL is a host operation, or a name of --host-names (one
per line, a first word; # lines skipped); --host-exports: the file exports
every host operation; --no-test-code: the file's symbol table holds none of
the functions only the tests use (test_only_code.py); --requires: the file
imports each NAME by name from the host's DLL.
"""
import argparse
import re
import subprocess
import sys

from platform_math import forbidden
import test_only_code

HOST_OPERATIONS = {
    "class_new", "class_addmethod", "class_register", "gensym", "object_alloc",
    "outlet_new", "outlet_anything", "outlet_list", "atom_setlong",
    "atom_setfloat", "object_error", "object_post", "sysmem_newptr",
    "sysmem_freeptr", "systhread_mutex_new", "systhread_mutex_lock",
    "systhread_mutex_unlock", "systhread_mutex_trylock", "systhread_mutex_free"}
SYSTEM_DLL = re.compile(r"(kernel32|msvcrt|ucrtbase|api-ms-win-crt-[a-z0-9-]+)\.dll$", re.I)


def parse(text):
    """(export names, {dll: [imported names]}) from objdump -p output."""
    exports, imports, dll = [], {}, None
    in_exports = False
    for line in text.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            dll = m.group(1)
            imports[dll] = []
            continue
        if line.startswith("[Ordinal/Name Pointer] Table"):
            in_exports = True
            continue
        if in_exports:
            m = re.match(r"\s+\[\s*\d+\]\s+(\S+)$", line)
            if m:
                exports.append(m.group(1))
                continue
            in_exports = False
        if dll:
            m = re.match(r"\s+[0-9a-f]+\s+\d+\s+(\S+)", line)
            if m:
                imports[dll].append(m.group(1))
            elif not line.strip():
                dll = None
    return exports, imports


def symbol_table(objdump, path):
    """The names of the file's symbol table."""
    table = subprocess.run([objdump, "-t", path], check=True, capture_output=True, text=True).stdout
    return [line.split()[-1] for line in table.splitlines() if "(sec" in line]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--exports", nargs="+")
    parser.add_argument("--needs", action="append", default=[])
    parser.add_argument("--host-dll", default="MaxAPI.dll")
    parser.add_argument("--host-names")
    parser.add_argument("--host-imports", action="store_true")
    parser.add_argument("--host-exports", action="store_true")
    parser.add_argument("--requires", type=lambda text: text.split(","), default=[],
                        help="NAME,NAME,...")
    parser.add_argument("--no-platform-math", action="store_true",
                        help="neither import nor contain the C library's sine, cosine, arc cosine, pow")
    parser.add_argument("--no-test-code", action="store_true",
                        help="contain none of the functions only the tests use")
    parser.add_argument("file")
    args = parser.parse_args()
    text = subprocess.run([args.objdump, "-p", args.file], check=True,
                          capture_output=True, text=True).stdout
    exports, imports = parse(text)
    host_names = HOST_OPERATIONS
    if args.host_names:
        with open(args.host_names) as f:
            host_names = {line.split()[0] for line in f if line.split() and not line.startswith("#")}
    failures = []
    if "file format pei-x86-64" not in text or not re.search(r"^Magic\s+020b\s+\(PE32\+\)", text, re.M):
        failures.append("not a 64-bit x86 PE file (pei-x86-64, PE32+)")
    if args.exports is not None and not re.search(r"^Characteristics [^\n]*\n(\t[^\n]*\n)*\tDLL$", text, re.M):
        failures.append("not a DLL")
    if args.exports is not None and sorted(exports) != sorted(args.exports):
        failures.append(f"exports {exports}, not {args.exports}")
    if args.host_exports and HOST_OPERATIONS - set(exports):
        failures.append(f"does not export {sorted(HOST_OPERATIONS - set(exports))}")
    for dll in imports:
        if not SYSTEM_DLL.match(dll) and dll.lower() != args.host_dll.lower():
            failures.append(f"imports from {dll}")
    for dll in args.needs:
        if dll.lower() not in (d.lower() for d in imports):
            failures.append(f"does not import from {dll}")
    if args.host_imports:
        for dll, names in imports.items():
            if dll.lower() == args.host_dll.lower():
                extra = set(names) - host_names
                if extra or not names:
                    failures.append(f"takes {sorted(extra) or 'nothing'} from {dll}")
    from_host = {name for dll, names in imports.items() if dll.lower() == args.host_dll.lower() for name in names}
    missing = sorted(set(args.requires) - from_host)
    if missing:
        failures.append(f"does not import {missing} from {args.host_dll}")
    if args.no_platform_math:
        # Imported from the C runtime DLL, or linked in from MinGW's static
        # math library (its sinf and cosf are x87 code): both are named in
        # the file's symbol table.
        imported = forbidden(name for names in imports.values() for name in names)
        if imported:
            failures.append(f"imports {imported}")
        names = symbol_table(args.objdump, args.file)
        if not names:
            failures.append("has no symbol table to check")
        contained = forbidden(names)
        if contained:
            failures.append(f"contains {contained}")
    if args.no_test_code:
        failures += test_only_code.failures(symbol_table(args.objdump, args.file))
    print(f"{args.file}: exports {exports}; imports {sorted(imports)}")
    for text in failures:
        print(f"{args.file}: {text}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
