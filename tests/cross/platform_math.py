"""The math functions of the platform's C library that no plug-in may use:
the plug-ins bring their own correctly rounded sine, cosine and arc cosine
and multiply for powers, so that every platform sends the same bits. The
square root and the absolute value stay (exact everywhere)."""
import re

FORBIDDEN = {
    "sinf", "cosf", "acosf", "sin", "cos", "acos", "sincosf", "sincos", "tanf", "tan",
    "asinf", "asin", "atanf", "atan", "atan2f", "atan2", "pow", "powf", "powl", "expf", "exp",
    "logf", "log", "__sincosf_stret", "__sincos_stret", "__sinf_finite", "__cosf_finite",
    "__acosf_finite", "__pow_finite", "__acos_finite"}


def bare(symbol):
    """The symbol without ELF version (sinf@GLIBC_2.2.5), Mach-O underscore or
    PE import prefix."""
    symbol = symbol.split("@")[0]
    symbol = re.sub(r"^__imp_", "", symbol)
    return symbol


def forbidden(symbols, mach_o=False):
    """The forbidden names among the symbols, sorted."""
    found = set()
    for s in symbols:
        name = bare(s)
        if mach_o and name.startswith("_"):
            name = name[1:]
        if name in FORBIDDEN:
            found.add(name)
    return sorted(found)
