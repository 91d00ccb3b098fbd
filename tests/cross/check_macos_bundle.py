#!/usr/bin/env python3
"""Checks one macOS plug-in bundle with the LLVM tools, without a Mac:

  check_macos_bundle.py --nm NM --objdump OBJDUMP [--host-names FILE]
                        [--requires NAME,...] BUNDLE ENTRY

BUNDLE is NAME.mxo, or a universal file (a Pd external, NAME.d_fat); ENTRY
the one C symbol its executable must export. Checked: the bundle folder
(Info.plist, PkgInfo); the executable is a universal Mach-O with exactly
the x86_64 and arm64 slices, each a bundle whose only export is ENTRY,
whose undefined symbols are host operations (looked up in the host at
load; --host-names: the names of FILE, one per line, a first word, #
lines skipped) or C library functions (bound from libSystem), which loads
no library but libSystem, and whose minimum macOS is 10.13 (x86_64) or
11.0 (arm64); the arm64 slice carries an ad-hoc code signature whose page
hashes match the slice; --requires: each NAME is among the symbols looked
up in the host, in both slices.
"""
import argparse
import hashlib
import os
import plistlib
import re
import struct
import subprocess
import sys

HOST_OPERATIONS = {
    "class_new", "class_addmethod", "class_register", "gensym", "object_alloc",
    "outlet_new", "outlet_anything", "outlet_list", "atom_setlong",
    "atom_setfloat", "object_error", "object_post", "sysmem_newptr",
    "sysmem_freeptr", "systhread_mutex_new", "systhread_mutex_lock",
    "systhread_mutex_unlock", "systhread_mutex_trylock", "systhread_mutex_free"}
# C library functions (and the runtime helpers the compiler may call) that
# a bundle may bind from libSystem. Not the platform's sine, cosine, arc
# cosine or power: the plug-ins bring their own (platform_math.py).
C_LIBRARY = {
    "sqrtf", "fabsf", "fabs", "sqrt", "nextafterf",
    "memcpy", "memmove", "memset", "memset_pattern16", "bzero", "__bzero", "__stack_chk_fail",
    "strlen", "strcmp", "strrchr", "snprintf", "vsnprintf",
    "__stack_chk_guard", "__chkstk_darwin"}
LINKER_HELPERS = {"dyld_stub_binder"}
MINIMUM = {"x86_64": "10.13", "arm64": "11.0"}
CPU_TYPE = {0x01000007: "x86_64", 0x0100000C: "arm64"}
LC_CODE_SIGNATURE = 0x1D

failures = []


def fail(text):
    failures.append(text)


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def fat_slices(data):
    """The (architecture, bytes) slices of a universal file; [] otherwise."""
    magic, count = struct.unpack_from(">II", data, 0)
    if magic != 0xCAFEBABE:
        return []
    slices = []
    for i in range(count):
        cpu, _, offset, size, _ = struct.unpack_from(">iiIII", data, 8 + 20 * i)
        slices.append((CPU_TYPE.get(cpu & 0xFFFFFFFF, hex(cpu)), data[offset:offset + size]))
    return slices


def check_signature(arch, macho):
    """The slice's ad-hoc code directory: present, and every page hash right."""
    magic, _, _, _, ncmds = struct.unpack_from("<IiiII", macho, 0)
    if magic != 0xFEEDFACF:
        return fail(f"{arch}: not a 64-bit Mach-O slice")
    offset, signature = 32, None
    for _ in range(ncmds):
        cmd, size = struct.unpack_from("<II", macho, offset)
        if cmd == LC_CODE_SIGNATURE:
            signature = struct.unpack_from("<II", macho, offset + 8)
        offset += size
    if signature is None:
        return fail(f"{arch}: no LC_CODE_SIGNATURE")
    blob_offset, _ = signature
    blob_magic, _, count = struct.unpack_from(">III", macho, blob_offset)
    if blob_magic != 0xFADE0CC0:
        return fail(f"{arch}: code signature is not a signature blob")
    for i in range(count):
        _, entry = struct.unpack_from(">II", macho, blob_offset + 12 + 8 * i)
        directory = blob_offset + entry
        (cd_magic, _, _, flags, hash_offset, _, _, slots, limit,
         hash_size, hash_type, _, page_log2) = struct.unpack_from(">IIIIIIIIIBBBB", macho, directory)
        if cd_magic != 0xFADE0C02:
            continue
        if not flags & 0x2:
            fail(f"{arch}: code signature is not ad hoc")
        if hash_type != 2 or hash_size != 32:
            return fail(f"{arch}: code directory hash is not SHA-256")
        page = 1 << page_log2
        for slot in range(slots):
            start = slot * page
            digest = hashlib.sha256(macho[start:min(start + page, limit)]).digest()
            stored = macho[directory + hash_offset + 32 * slot:][:32]
            if digest != stored:
                return fail(f"{arch}: code signature page {slot} does not match")
        return None
    return fail(f"{arch}: code signature has no code directory")


def check_folder(bundle):
    """The bundle folder's Info.plist and PkgInfo; the executable's path."""
    name = os.path.basename(bundle.rstrip("/")).removesuffix(".mxo")
    contents = os.path.join(bundle, "Contents")
    with open(os.path.join(contents, "Info.plist"), "rb") as f:
        info = plistlib.load(f)
    if info.get("CFBundleExecutable") != name:
        fail(f"Info.plist: CFBundleExecutable {info.get('CFBundleExecutable')!r}, not {name!r}")
    if info.get("CFBundlePackageType") != "iLaX":
        fail("Info.plist: package type is not that of a host external (iLaX)")
    if not info.get("CFBundleIdentifier"):
        fail("Info.plist: no CFBundleIdentifier")
    with open(os.path.join(contents, "PkgInfo")) as f:
        if f.read() != "iLaXmax2":
            fail("PkgInfo: not iLaXmax2")
    return os.path.join(contents, "MacOS", name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nm", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--host-names")
    parser.add_argument("--requires", type=lambda text: text.split(","), default=[],
                        help="NAME,NAME,...")
    parser.add_argument("bundle")
    parser.add_argument("entry")
    args = parser.parse_args()
    host_names = HOST_OPERATIONS
    if args.host_names:
        with open(args.host_names) as f:
            host_names = {line.split()[0] for line in f if line.split() and not line.startswith("#")}

    if os.path.isdir(args.bundle):
        executable = check_folder(args.bundle)
    else:
        executable = args.bundle
    with open(executable, "rb") as f:
        data = f.read()
    slices = dict(fat_slices(data))
    if sorted(slices) != ["arm64", "x86_64"]:
        fail(f"slices {sorted(slices)}, not arm64 and x86_64")

    for arch in sorted(slices):
        header = run(args.objdump, "--macho", "--private-header", f"--arch={arch}", executable)
        if not re.search(r"\bBUNDLE\b", header):
            fail(f"{arch}: file type is not BUNDLE")
        exported = run(args.nm, "--arch", arch, "-g", "-U", "-j", executable).split()
        if exported != ["_" + args.entry]:
            fail(f"{arch}: exports {exported}, not _{args.entry}")
        looked_up = set()
        for line in run(args.nm, "--arch", arch, "-m", "-u", executable).splitlines():
            m = re.search(r"external (\S+) \((.*)\)", line)
            if not m:
                fail(f"{arch}: unreadable undefined symbol line {line!r}")
                continue
            symbol, origin = m.group(1), m.group(2)
            plain = symbol[1:] if symbol.startswith("_") else symbol
            if plain in host_names:
                if origin != "dynamically looked up":
                    fail(f"{arch}: host operation {symbol} bound {origin}, not looked up in the host")
                else:
                    looked_up.add(plain)
            elif plain in C_LIBRARY or symbol in LINKER_HELPERS:
                if origin != "from libSystem":
                    fail(f"{arch}: {symbol} bound {origin}, not from libSystem")
            else:
                fail(f"{arch}: unexpected undefined symbol {symbol}")
        missing = sorted(set(args.requires) - looked_up)
        if missing:
            fail(f"{arch}: does not look up {missing} in the host")
        commands = run(args.objdump, "--macho", "--private-headers", f"--arch={arch}", executable)
        libraries = re.findall(r"cmd LC_LOAD_DYLIB\n.*\n\s*name (\S+)", commands)
        if libraries != ["/usr/lib/libSystem.B.dylib"]:
            fail(f"{arch}: loads {libraries}, not only libSystem")
        minimum = re.search(r"cmd LC_VERSION_MIN_MACOSX\n.*\n\s*version (\S+)", commands) or \
            re.search(r"cmd LC_BUILD_VERSION\n.*\n.*\n.*\n\s*minos (\S+)", commands)
        if not minimum or minimum.group(1) != MINIMUM.get(arch):
            fail(f"{arch}: minimum macOS {minimum and minimum.group(1)}, not {MINIMUM.get(arch)}")
        if arch == "arm64":
            check_signature(arch, slices[arch])

    for text in failures:
        print(f"{args.bundle}: {text}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
