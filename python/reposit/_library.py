# SPDX-License-Identifier: Apache-2.0
"""The shared library: where it is found, how each copy of it is loaded and given back, its
entry points for ctypes, its statuses and type codes by name, and its lock as a guard that no
interrupt can leave held."""

from __future__ import annotations

import _ctypes
import _io
import atexit
import ctypes
import operator
import os
import shutil
import sys
import tempfile
import threading
import weakref
from ctypes import POINTER, c_char_p, c_int, c_void_p
from pathlib import Path
from typing import Any, Optional

#: The environment variable that names the library to load instead of the bundled one.
LIBRARY_VARIABLE = "REPOSIT_INT_LIBRARY"
#: The one that names the bulk allocation helper (reposit/_bulk.c) to load instead.
BULK_VARIABLE = "REPOSIT_INT_BULK"

_int_p = POINTER(c_int)
_ptr = c_void_p  # arrays and out-parameters are passed as plain addresses

# Each entry point with its argument types; all but the name functions return nothing.
_PROTOTYPES: dict[str, list[type]] = {
    "rp_initialize": [c_char_p, _int_p],
    "rp_close": [],
    "rp_read": [c_char_p, c_char_p, _int_p],
    "rp_dump": [c_char_p, c_int, c_int, c_int, _int_p],
    "rp_save": [c_char_p, c_char_p, _int_p],
    "rp_restore": [c_char_p, c_char_p, _int_p],
    "rp_new": [c_char_p, c_char_p, _ptr, _int_p],
    "rp_find": [c_char_p, _ptr, _int_p],
    "rp_delete": [c_char_p, _int_p],
    "rp_allocate": [c_char_p, c_char_p, _ptr, _ptr, _int_p],
    "rp_query": [c_char_p, c_char_p, _ptr, c_int, _ptr, _int_p, _int_p],
    "rp_putdata": [c_char_p, c_char_p] + [c_int, _ptr] * 6 + [_int_p],
    "rp_getdata": [c_char_p, c_char_p] + [c_int, _ptr] * 6 + [_int_p],
    "rp_getsize": [c_char_p, c_char_p] + [_int_p] * 6 + [_int_p],
    "rp_status_name": [c_char_p, c_int],
    "rp_status_text": [c_char_p, c_int],
    "rp_type_name": [c_int],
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
_NAME_FUNCTIONS = ("rp_status_name", "rp_status_text", "rp_type_name")

# Statuses are numbered from 0 and type codes from 1, each well below this.
_CODES_ASKED = range(32)


def _shared_library_name(stem: str) -> str:
    return f"{stem}.dll" if sys.platform == "win32" else f"lib{stem}.so"


def bundled_name() -> str:
    """The file name of the library on this platform."""
    return _shared_library_name("reposit_int")


def bulk_name() -> str:
    """The file name of the bulk allocation helper on this platform."""
    return _shared_library_name("reposit_bulk")


def _located(variable: str, name: str) -> Path:
    """The file the environment variable names when set, else the package's own."""
    override = os.environ.get(variable)
    return Path(override) if override else Path(__file__).resolve().parent / name


def library_path() -> Path:
    """The library to load: ``REPOSIT_INT_LIBRARY`` when set, else the one in the package."""
    return _located(LIBRARY_VARIABLE, bundled_name())


class _Guard(_io._IOBase):
    """The library's lock for ``with``: reentrant, and never left held by an interrupt.

    A ``with`` statement calls ``__enter__`` and, once it returns, is bound to call
    ``__exit__``; the interpreter handles a signal (a KeyboardInterrupt) only between
    instructions of Python code. So no instruction may run between ``rp_lock`` taking the lock
    and the ``with`` taking charge of it, nor between the ``with`` letting go and ``rp_unlock``.
    Here both run entirely in C: ``__enter__`` is a C property that gives the ctypes function
    ``rp_lock`` to be called, and ``__exit__`` is the C ``__exit__`` of the io base class, which
    calls ``self.close``: the ctypes function ``rp_unlock``. ``closed`` is true, so the base
    class's finalizer never calls ``close`` itself.
    """

    __enter__ = property(operator.attrgetter("_lock"))  # type: ignore[assignment]
    closed = True  # type: ignore[assignment]

    def __init__(self, lock: Any, unlock: Any, dll: ctypes.CDLL) -> None:
        super().__init__()
        self._lock = lock
        self.close = unlock  # type: ignore[method-assign]
        self._dll = dll  # loaded while the guard lives

    def __repr__(self) -> str:
        return "<reposit lock>"


class Library:
    """One loaded copy of the library: its entry points as attributes, its ``guard``, and its
    statuses and type codes by name.

    The file is unloaded when the last reference to the copy and its entry points goes, never
    while a call is running in it; a private copy's temporary folder goes with it.
    """

    def __init__(self, path: Path, private: bool) -> None:
        folder: Optional[str] = None
        self._addresses: dict[str, int] = {}
        try:
            load_path = path
            if private:
                folder = tempfile.mkdtemp(prefix="reposit-")
                load_path = Path(folder) / path.name
                shutil.copyfile(path, load_path)
            dll = ctypes.CDLL(str(load_path))
            # Each entry point is made from its address. A function that ctypes looks up in
            # a library refers to itself, so only the cycle collector would free it and the
            # library with it; these refer to nothing, and the file is unloaded as soon as
            # the last of this object and its guards goes.
            for name, argtypes in _PROTOTYPES.items():
                try:
                    address = ctypes.addressof(ctypes.c_char.in_dll(dll, name))
                except ValueError:
                    raise RuntimeError(f"{path} has no {name}: the package needs the "
                                       "reposit_int of its own version") from None
                restype = c_char_p if name in _NAME_FUNCTIONS else None
                setattr(self, name, ctypes.CFUNCTYPE(restype, *argtypes)(address))
                self._addresses[name] = address
        except BaseException:
            if folder:
                shutil.rmtree(folder, ignore_errors=True)
            raise
        unload = weakref.finalize(dll, _unload, dll._handle, folder)
        unload.atexit = False  # at exit the process ends; other threads may still be in it
        if folder and sys.platform != "win32":
            shutil.rmtree(folder, ignore_errors=True)  # the mapping stays; the name is not needed
        elif folder:
            _leftover_folders.add(folder)  # Windows keeps a loaded file: removed once unloaded
        self._dll = dll
        self.path = path
        self.private = private
        self.guard = _Guard(self.rp_lock, self.rp_unlock, dll)
        self._statuses: dict[tuple[str, str], int] = {}
        self._type_names: Optional[dict[int, str]] = None

    def __getattr__(self, name: str) -> Any:
        """An entry point the package does not declare, for callers of ``repo.lib``, as ctypes
        gives it (it keeps the file loaded until the cycle collector frees it)."""
        if not name.startswith(("rp_", "RP")):
            raise AttributeError(name)
        function = getattr(self._dll, name)
        setattr(self, name, function)
        return function

    def address(self, entry_point: str) -> int:
        """Where a declared entry point of this copy is, for C code to call it."""
        return self._addresses[entry_point]

    def status_name(self, entry_point: str, status: int) -> Optional[str]:
        name = self.rp_status_name(entry_point.encode(), status)
        return name.decode() if name else None

    def status_text(self, entry_point: str, status: int) -> str:
        text = self.rp_status_text(entry_point.encode(), status)
        return text.decode() if text else ""

    def status(self, entry_point: str, name: str) -> int:
        """The number of the status ``name`` of ``entry_point``, as the library names it."""
        key = (entry_point, name)
        if key not in self._statuses:
            found = [s for s in _CODES_ASKED if self.status_name(entry_point, s) == name]
            if not found:
                raise RuntimeError(f"{self.path}: {entry_point} has no status {name}")
            self._statuses[key] = found[0]
        return self._statuses[key]

    @property
    def type_names(self) -> dict[int, str]:
        """Each attribute type code with its keyword, as the library names them."""
        if self._type_names is None:
            names = {code: self.rp_type_name(code) for code in _CODES_ASKED}
            self._type_names = {code: name.decode() for code, name in names.items() if name}
        return self._type_names

    def __repr__(self) -> str:
        kind = "private copy of" if self.private else "library"
        return f"<reposit {kind} {str(self.path)!r}>"


def _unload(handle: int, folder: Optional[str]) -> None:
    if sys.platform == "win32":
        _ctypes.FreeLibrary(handle)
    else:
        _ctypes.dlclose(handle)
    if folder:
        shutil.rmtree(folder, ignore_errors=True)
        _leftover_folders.discard(folder)


# Folders of copies still loaded on Windows, whose files cannot go while they are: at exit.
_leftover_folders: set[str] = set()
atexit.register(lambda: [shutil.rmtree(f, ignore_errors=True) for f in list(_leftover_folders)])

_taking = threading.Lock()
_library_taken = False  # the library file itself starts once per process: then copies


def load() -> Library:
    """Loads the library for one repository.

    The library starts once per process: after ``rp_close`` its initialize changes nothing,
    and all its state is the process's. So the first repository of a process gets the file
    itself, and every later one, while others are open or after they closed, a private copy
    loaded from a temporary file, whose state is its own and starts anew.
    """
    global _library_taken
    path = library_path()
    if not path.is_file():
        raise FileNotFoundError(
            f"no reposit_int library at {path}: install the package with pip, or set "
            f"{LIBRARY_VARIABLE} to the library's path")
    with _taking:
        private = _library_taken
        library = Library(path, private)
        _library_taken = True
    return library


_names_library: Optional[Library] = None


def names_library() -> Library:
    """A copy of the library to ask for names and codes alone, which never starts it."""
    global _names_library
    with _taking:
        if _names_library is None:
            _names_library = Library(library_path(), private=False)
        return _names_library


_bulk: Optional[Any] = None
_bulk_looked_for = False


def allocate_many() -> Optional[Any]:
    """The bulk helper's ``reposit_allocate_many``: ``REPOSIT_INT_BULK`` when set, else the one
    in the package; None where there is none, and allocation then loops in Python. It holds
    no state and serves every copy of the library, so it is loaded once and kept."""
    global _bulk, _bulk_looked_for
    with _taking:
        if not _bulk_looked_for:
            _bulk_looked_for = True
            path = _located(BULK_VARIABLE, bulk_name())
            if path.is_file():
                function = ctypes.CDLL(str(path)).reposit_allocate_many
                function.argtypes = [c_void_p, c_char_p, c_char_p, c_void_p, c_int, c_void_p,
                                     _int_p]
                function.restype = c_int
                _bulk = function
        return _bulk
