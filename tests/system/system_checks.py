"""What the whole-program tests written in Python share: a failed check, and waiting
for a condition with a time limit."""
import time


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(what, seconds, probe):
    """Polls probe until it gives something true, and returns that."""
    until = time.monotonic() + seconds
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > until:
            raise Failure(f"{what}: not within {seconds} s")
        time.sleep(0.1)
