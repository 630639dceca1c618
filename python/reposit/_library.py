# SPDX-License-Identifier: Apache-2.0
"""The shared library: where it is found, how it is loaded, its entry points for ctypes."""

from __future__ import annotations

import atexit
import ctypes
import os
import shutil
import sys
import tempfile
from ctypes import POINTER, c_char_p, c_int, c_void_p
from pathlib import Path

#: The environment variable that names the library to load instead of the bundled one.
LIBRARY_VARIABLE = "REPOSIT_INT_LIBRARY"

_int_p = POINTER(c_int)
_ptr = c_void_p  # arrays and out-parameters are passed as plain addresses

# Each entry point with its argument types; all but rp_status_text return nothing.
_PROTOTYPES: dict[str, list[type]] = {
    "rp_initialize": [c_char_p, _int_p],
    "rp_close": [],
    "rp_read": [c_char_p, c_char_p, _int_p],
    "rp_dump": [c_char_p, c_int, c_int, c_int, _int_p],
    "rp_new": [c_char_p, c_char_p, _ptr, _int_p],
    "rp_find": [c_char_p, _ptr, _int_p],
    "rp_delete": [c_char_p, _int_p],
    "rp_allocate": [c_char_p, c_char_p, _ptr, _ptr, _int_p],
    "rp_query": [c_char_p, c_char_p, _ptr, c_int, _ptr, _int_p, _int_p],
    "rp_putdata": [c_char_p, c_char_p] + [c_int, _ptr] * 6 + [_int_p],
    "rp_getdata": [c_char_p, c_char_p] + [c_int, _ptr] * 6 + [_int_p],
    "rp_getsize": [c_char_p, c_char_p] + [_int_p] * 6 + [_int_p],
    "rp_status_text": [c_char_p, c_int],
    "rp_lock": [],
    "rp_unlock": [],
    "rp_definitions": [c_int, c_int, _ptr, c_int, _ptr, _int_p, _int_p, _int_p],
    "rp_definition": [c_int, c_char_p, _ptr, c_int, _ptr, _ptr, _int_p],
    "rp_objectname": [c_int, c_char_p, c_void_p, c_int, _ptr, _int_p, _int_p],
    "rp_children": [c_int, c_char_p, c_void_p, c_int, _ptr, _int_p, _int_p],
    "rp_attributes": [c_int, c_char_p, c_void_p, c_int, _ptr, _ptr, _ptr, c_int, _ptr, _int_p,
                      _int_p, _int_p],
    "rp_attributedata": [c_int, c_char_p, c_void_p, c_int, c_int, _ptr, c_int, _ptr, c_int,
                         _ptr, _int_p, _int_p],
}


def bundled_name() -> str:
    """The file name of the library on this platform."""
    return "reposit_int.dll" if sys.platform == "win32" else "libreposit_int.so"


def library_path() -> Path:
    """The library to load: ``REPOSIT_INT_LIBRARY`` when set, else the one in the package."""
    override = os.environ.get(LIBRARY_VARIABLE)
    if override:
        return Path(override)
    return Path(__file__).resolve().parent / bundled_name()


def _declare(lib: ctypes.CDLL, path: Path) -> ctypes.CDLL:
    for name, argtypes in _PROTOTYPES.items():
        function = getattr(lib, name, None)
        if function is None:
            raise RuntimeError(f"{path} has no {name}: the package needs reposit_int 1.1 or later")
        function.argtypes = argtypes
        function.restype = None
    lib.rp_status_text.restype = c_char_p
    return lib


_copies: list[str] = []


def _forget_copies() -> None:
    for folder in _copies:
        shutil.rmtree(folder, ignore_errors=True)


def load(fresh: bool) -> ctypes.CDLL:
    """Loads the library with its entry points declared.

    The library starts once per process: after ``rp_close`` its initialize changes
    nothing. ``fresh`` loads a private copy of the file instead, whose state starts anew, so
    that a repository can be opened again after a close. Copies are never unloaded (a handle
    held somewhere would point into nothing); their files go when the process ends, or at
    once where the system allows it.
    """
    path = library_path()
    if not path.is_file():
        raise FileNotFoundError(
            f"no reposit_int library at {path}: install the package with pip, or set "
            f"{LIBRARY_VARIABLE} to the library's path")
    if not fresh:
        return _declare(ctypes.CDLL(str(path)), path)
    folder = tempfile.mkdtemp(prefix="reposit-")
    copy = Path(folder) / f"{len(_copies)}-{path.name}"
    shutil.copyfile(path, copy)
    lib = _declare(ctypes.CDLL(str(copy)), path)
    if sys.platform == "win32":
        if not _copies:
            atexit.register(_forget_copies)
        _copies.append(folder)
    else:
        shutil.rmtree(folder, ignore_errors=True)  # the mapping stays; the name is not needed
    return lib
