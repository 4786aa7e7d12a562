"""How far the tests stretch their limits for a state: one scale for the whole suite."""

import os


def wait_scale():
    """What every limit of wait_until is stretched by: INTRO_TEST_WAIT_SCALE from the
    environment, else the build's own (INTRO_BUILD_WAIT_SCALE, larger under the
    sanitizers, set by CTest), else 1."""
    for name in ("INTRO_TEST_WAIT_SCALE", "INTRO_BUILD_WAIT_SCALE"):
        try:
            value = float(os.environ.get(name, ""))
        except ValueError:
            continue
        if value >= 1:
            return value
    return 1.0
