"""How the Pd tests start Pd, and whether they run under the suite's
valgrind already."""
import os
import subprocess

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


# A patch that quits Pd once the patches opened before it have loaded.
QUIT_PATCH = "#N canvas 0 0 200 100 12;\n#X obj 10 10 loadbang;\n#X msg 10 40 \\; pd quit;\n#X connect 0 0 1 0;\n"


def write_quit_patch(folder):
    """Writes QUIT_PATCH into `folder` and returns its path."""
    path = os.path.join(folder, "quit.pd")
    with open(path, "w") as f:
        f.write(QUIT_PATCH)
    return path


def open_problems(pd, path, patch, quit_patch, emulator=None):
    """Opens `patch` in Pd (then `quit_patch`) and returns what went wrong:
    each line Pd printed (a silent Pd created every object) and a failed
    exit status."""
    done = subprocess.run(batch_command(pd, path, [patch, quit_patch], emulator),
                          stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
    problems = [f"pd: {line}" for line in done.stderr.splitlines()]
    if done.returncode != 0:
        problems.append(f"pd exit status {done.returncode}")
    return problems


def driver_patch(receiver, box, obj):
    """A patch that, once loaded, sends the message box `box` (its text as in a
    patch file) to an object box `obj` whose outlet goes to [print out]: the
    box fires on `receiver`, which a loadbang sends, then the objects are
    cleared (so they are freed inside Pd) and Pd quits."""
    return "\n".join([
        "#N canvas 0 0 600 400 12;",
        "#N canvas 0 0 600 400 objects 0;",
        f"#X obj 10 10 r {receiver};",
        f"#X msg 10 40 {box};",
        f"#X obj 10 70 {obj};",
        "#X obj 10 100 print out;",
        "#X connect 0 0 1 0;",
        "#X connect 1 0 2 0;",
        "#X connect 2 0 3 0;",
        "#X restore 10 10 pd objects;",
        "#X obj 10 50 loadbang;",
        f"#X msg 10 80 \\; {receiver} bang \\; pd-objects clear \\; pd quit;",
        "#X connect 1 0 2 0;",
        ""])


def under_valgrind():
    """True inside the suite's memcheck run (valgrind traces the children)."""
    return "vgpreload" in os.environ.get("LD_PRELOAD", "")
