"""How the Pd tests start Pd, and whether they run under the suite's
valgrind already."""
import os

# No window, no sound, no saved settings: Pd runs the patches and quits.
BATCH_OPTIONS = ["-nogui", "-batch", "-noprefs", "-noaudio", "-nomidi"]


def batch_command(pd, path, patches):
    """The command that opens `patches` in Pd with `path` on its search path."""
    command = [pd] + BATCH_OPTIONS + ["-path", path]
    for patch in patches:
        command += ["-open", patch]
    return command


def under_valgrind():
    """True inside the suite's memcheck run (valgrind traces the children)."""
    return "vgpreload" in os.environ.get("LD_PRELOAD", "")
