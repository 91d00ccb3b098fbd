"""The common ending of the cross checks: one line per item, the reasons
of each failure indented below it, and a closing "N passed, N failed"."""


def report(items, check):
    """Runs check(item) -> list of failure texts for every item, prints the
    outcome and returns the exit status: 0 when nothing failed, else 1."""
    failed = 0
    for item in items:
        failures = check(item)
        print(f"{'FAIL' if failures else 'ok  '} {item}")
        for text in failures:
            print("  " + text)
        failed += bool(failures)
    print(f"{len(items) - failed} passed, {failed} failed")
    return 1 if failed else 0
