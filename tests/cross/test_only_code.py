"""The functions that only the tests use: the four spherical tests written
out whole (tests/reference/literal_geometry.h), the reference that the
plug-ins' table-driven forms are checked against. No plug-in may contain
them."""
import re
import subprocess

TEST_ONLY = {"arc_angle", "triplet_spread", "arcs_cross", "speaker_inside"}

# A C++ function at namespace scope: _Z, the name's length, the name (one
# more underscore in front on Mach-O).
MANGLED = re.compile(r"^_?_Z(\d+)([A-Za-z_]\w*)")


def test_only(symbols):
    """The test-only functions among mangled symbol names, sorted."""
    found = set()
    for symbol in symbols:
        m = MANGLED.match(symbol)
        if m and len(m.group(2)) >= int(m.group(1)) and m.group(2)[:int(m.group(1))] in TEST_ONLY:
            found.add(m.group(2)[:int(m.group(1))])
    return sorted(found)


def failures(symbols):
    """The failure texts for a file whose symbol table holds `symbols`."""
    if not symbols:
        return ["has no symbol table to check for test-only code"]
    found = test_only(symbols)
    return [f"contains {found}, which only the tests use"] if found else []


def elf_failures(nm, path):
    """failures() over the whole symbol table of an ELF file (not only the
    dynamic one, where hidden functions never show)."""
    out = subprocess.run([nm, "--defined-only", path], capture_output=True, text=True).stdout
    return failures([line.split()[-1] for line in out.splitlines() if len(line.split()) >= 3])
