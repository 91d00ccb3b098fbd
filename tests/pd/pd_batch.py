"""How the Pd tests start Pd, and whether they run under the suite's
valgrind already."""
import os

# No window, no sound, no saved settings: Pd runs the patches and quits.
BATCH_OPTIONS = ["-nogui", "-batch", "-noprefs", "-noaudio", "-nomidi"]


def batch_command(pd, path, patches, emulator=None):
    """The command that opens `patches` in Pd with `path` on its search path
    (none: only Pd's standard paths). With `emulator` (qemu-aarch64) Pd is a
    program of another architecture, run with the system's libraries of
    that architecture (-L /); -nrt keeps Pd from starting its watchdog, a
    second such program that would not run without the emulator."""
    command = [pd] + BATCH_OPTIONS
    if emulator:
        command = [emulator, "-L", "/"] + command + ["-nrt"]
    if path:
        command += ["-path", path]
    for patch in patches:
        command += ["-open", patch]
    return command


def under_valgrind():
    """True inside the suite's memcheck run (valgrind traces the children)."""
    return "vgpreload" in os.environ.get("LD_PRELOAD", "")
