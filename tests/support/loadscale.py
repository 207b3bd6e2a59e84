"""Waits on outside programs that scale with the machine, not a fixed clock.

A limit in a test only bounds a fault: on a machine busy with other builds
and suites every program runs slower, so each limit grows with the load.
"""
import os


def factor():
    """How many times slower than idle the machine runs now: the runnable
    processes per core over the last minute, at least 1."""
    try:
        load = os.getloadavg()[0]
    except OSError:
        return 1.0
    return max(1.0, load / (os.cpu_count() or 1))


def scaled(seconds):
    """`seconds` on an idle machine, stretched by the load now."""
    return seconds * factor()
