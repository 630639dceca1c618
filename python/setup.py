# SPDX-License-Identifier: Apache-2.0
"""Builds the project's shared library with CMake and places it, the version and the licence
in the package. REPOSIT_INT_LIBRARY set at install leaves the library out: the package then
loads the one that variable names. The wheel is tagged for any Python 3 and this platform:
the package is pure Python over ctypes, the library it carries is the platform's."""

from __future__ import annotations

import os
import runpy
import shutil
import subprocess
import tempfile
from pathlib import Path

from setuptools import Command, Distribution, setup
from setuptools.command.build_py import build_py

# setuptools carries bdist_wheel from version 70.1; before, the wheel package does.
try:
    from setuptools.command.bdist_wheel import bdist_wheel
except ImportError:
    try:
        from wheel.bdist_wheel import bdist_wheel
    except ImportError:
        bdist_wheel = None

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


def build_bulk_helper(build_dir: Path, target: Path) -> None:
    """Compiles reposit/_bulk.c, the loop that makes many objects in one call, into a shared
    library of its own (it calls the library through an address, so one serves every copy)."""
    from distutils.ccompiler import new_compiler  # setuptools' own, once setuptools is in
    from distutils.sysconfig import customize_compiler

    compiler = new_compiler()
    customize_compiler(compiler)
    objects = compiler.compile([str(HERE / "reposit" / "_bulk.c")], output_dir=str(build_dir))
    compiler.link_shared_object(objects, str(target))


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
            build_bulk_helper(Path(build_dir) / "bulk", package / LIBRARY["bulk_name"]())


if bdist_wheel is not None:
    class platform_wheel(bdist_wheel):
        """Tagged py3-none-PLATFORM: nothing in it depends on a Python version or its ABI."""

        def get_tag(self) -> tuple[str, str, str]:
            platform = super().get_tag()[2]
            return "py3", "none", platform
else:
    class platform_wheel(Command):  # type: ignore[no-redef]
        """Says what is missing, where setuptools alone would answer "invalid command"."""
        user_options: list = []

        def initialize_options(self) -> None:
            pass

        def finalize_options(self) -> None:
            pass

        def run(self) -> None:
            raise SystemExit(
                "error: building the reposit wheel needs the wheel package (or setuptools 70.1 "
                "or later): on Debian, apt-get install python3-wheel and make the environment "
                "with --system-site-packages; or let pip fetch it, without "
                "--no-build-isolation")

        def egg2dist(self, *_: object) -> None:  # what setuptools asks for the metadata
            self.run()


class with_library(Distribution):
    """The wheel holds a platform's library, so it is not a pure one."""

    def has_ext_modules(self) -> bool:
        return not os.environ.get(LIBRARY["LIBRARY_VARIABLE"])


# Build files go to a scratch folder, so that an install leaves the source tree as it was.
# The folder goes when setup ends, whether it succeeded or not: every run makes its own.
scratch = tempfile.mkdtemp(prefix="reposit-setup-")
try:
    setup(version=VERSION, distclass=with_library,
          cmdclass={"build_py": build_with_library, "bdist_wheel": platform_wheel},
          options={"build": {"build_base": os.path.join(scratch, "build")},
                   "egg_info": {"egg_base": scratch}})
finally:
    shutil.rmtree(scratch, ignore_errors=True)
