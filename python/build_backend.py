# SPDX-License-Identifier: Apache-2.0
"""The build backend pip calls: setuptools', with a word on what to install where it is
missing (pip alone would only say that it cannot import setuptools.build_meta)."""

try:
    from setuptools import build_meta as _setuptools_backend
except ImportError as missing:
    raise ImportError(
        "building the reposit package needs setuptools: on Debian, apt-get install "
        "python3-setuptools python3-wheel and make the environment with "
        "--system-site-packages; or let pip fetch them, without --no-build-isolation"
    ) from missing

from setuptools.build_meta import *  # noqa: E402,F401,F403  the backend's hooks, as they are

__all__ = _setuptools_backend.__all__
