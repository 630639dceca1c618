# SPDX-License-Identifier: Apache-2.0
"""Builds the project's shared library with CMake and places it, the version and the licence
in the package. REPOSIT_INT_LIBRARY set at install leaves the library out: the package then
loads the one that variable names."""

from __future__ import annotations

import os
import runpy
import shutil
import subprocess
import tempfile
from pathlib import Path

from setuptools import Distribution, setup
from setuptools.command.build_py import build_py

HERE = Path(__file__).resolve().parent
PROJECT = HERE.parent
VERSION = runpy.run_path(str(HERE / "reposit" / "_version.py"))["project_version"](PROJECT)
LIBRARY = runpy.run_path(str(HERE / "reposit" / "_library.py"))


def build_library(build_dir: Path) -> Path:
    """Configures and builds only the library target, without tests or benchmarks."""
    configure = ["cmake", "-S", str(PROJECT), "-B", str(build_dir), "-DCMAKE_BUILD_TYPE=Release",
                 "-DRP_BUILD_TESTS=OFF", "-DRP_BUILD_BENCHMARKS=OFF"]
    subprocess.run(configure, check=True)
    subprocess.run(["cmake", "--build", str(build_dir), "--target", "reposit_int", "--parallel"],
                   check=True)
    name = LIBRARY["bundled_name"]()
    found = sorted(build_dir.rglob(name))
    if not found:
        raise RuntimeError(f"the build made no {name}")
    return found[0]


class build_with_library(build_py):
    def run(self) -> None:
        super().run()
        package = Path(self.build_lib) / "reposit"
        (package / "_version.py").write_text(
            "# SPDX-License-Identifier: Apache-2.0\n"
            "\"\"\"The package's version, the project's when it was built.\"\"\"\n\n"
            f"__version__ = \"{VERSION}\"\n", encoding="utf-8")
        shutil.copyfile(PROJECT / "LICENSE", package / "LICENSE")
        if os.environ.get(LIBRARY["LIBRARY_VARIABLE"]):
            return
        with tempfile.TemporaryDirectory(prefix="reposit-build-") as build_dir:
            # copyfile follows the build's symbolic links to the library file itself
            shutil.copyfile(build_library(Path(build_dir)), package / LIBRARY["bundled_name"]())


class with_library(Distribution):
    """The wheel holds a platform's library, so it is not a pure one."""

    def has_ext_modules(self) -> bool:
        return not os.environ.get(LIBRARY["LIBRARY_VARIABLE"])


# Build files go to a scratch folder, so that an install leaves the source tree as it was.
# The folder goes when setup ends, whether it succeeded or not: every run makes its own.
scratch = tempfile.mkdtemp(prefix="reposit-setup-")
try:
    setup(version=VERSION, cmdclass={"build_py": build_with_library}, distclass=with_library,
          options={"build": {"build_base": os.path.join(scratch, "build")},
                   "egg_info": {"egg_base": scratch}})
finally:
    shutil.rmtree(scratch, ignore_errors=True)
