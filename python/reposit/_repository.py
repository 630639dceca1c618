# SPDX-License-Identifier: Apache-2.0
"""The repository: opening and closing the library, and every operation on it."""

from __future__ import annotations

import ctypes
import os
import threading
import warnings
from ctypes import byref, c_int, c_void_p
from typing import Any, Callable, NamedTuple, Optional, Sequence, Union

import numpy as np

from . import _library
from ._errors import STATUS_NO_MEMORY, Error, NotFound, OutOfMemory, RepositWarning
from ._objects import (ACCESS, INSTANCE, MISSING_INT, MISSING_REAL, TEMPLATE, TYPE_NAMES, Access,
                       Instance, Object, Template, Value)

PathLike = Union[str, bytes, "os.PathLike[str]", "os.PathLike[bytes]"]
Name = Union[str, bytes]
IntValues = Union[Sequence[int], np.ndarray, None]
RealValues = Union[Sequence[float], np.ndarray, None]
CharValues = Union[str, bytes, bytearray, memoryview, Sequence[Union[str, bytes]], np.ndarray,
                   None]

_INT32 = np.iinfo(np.int32)
_NO_INTS = np.zeros(0, dtype=np.int32)
_NO_REALS = np.zeros(0, dtype=np.float64)
_NO_CHARS = np.zeros(0, dtype=np.uint8)
_NO_HANDLE = (1 << (8 * ctypes.sizeof(c_void_p))) - 1  # what rp_query leaves in unused entries

# The statuses of each entry point that mean "what you named does not exist".
_NOT_FOUND = {
    "rp_new": {1}, "rp_delete": {1}, "rp_allocate": {1, 3}, "rp_query": {1, 3},
    "rp_putdata": {1, 2}, "rp_getdata": {1, 2}, "rp_getsize": {1, 2},
    "rp_definition": {2}, "rp_objectname": {2}, "rp_children": {2}, "rp_attributes": {2},
    "rp_attributedata": {2},
}


def _name(name: Name) -> bytes:
    return name if isinstance(name, bytes) else str(name).encode("utf-8", "surrogateescape")


def _address(array: np.ndarray) -> Optional[int]:
    return array.ctypes.data if array.size else None


def _count(array: np.ndarray, what: str) -> int:
    if array.size > _INT32.max:
        raise ValueError(f"{what}: more than {_INT32.max} elements")
    return int(array.size)


_TRANSFER_ARRAYS = ("ints", "int_counts", "reals", "real_counts", "chars", "char_counts")


def _pairs(arrays: Sequence[np.ndarray]) -> list[Optional[int]]:
    """The six arrays of a transfer as rp_putdata and rp_getdata take them: each its count,
    then its address."""
    return [x for array, what in zip(arrays, _TRANSFER_ARRAYS)
            for x in (_count(array, what), _address(array))]


def _int_array(values: IntValues, what: str) -> np.ndarray:
    """int32 elements as the library takes them; an int32 array is passed as it is."""
    if values is None:
        return _NO_INTS
    array = np.asarray(values)
    if array.dtype == np.int32:
        return np.ascontiguousarray(array).reshape(-1)
    if array.size == 0:
        return _NO_INTS
    if array.dtype.kind not in "iu":
        raise TypeError(f"{what}: integers expected, not {array.dtype}")
    if array.min() < _INT32.min or array.max() > _INT32.max:
        raise OverflowError(f"{what}: a value does not fit in 32 bits")
    return np.ascontiguousarray(array, dtype=np.int32).reshape(-1)


def _real_array(values: RealValues, what: str) -> np.ndarray:
    """float64 elements; a float64 array is passed as it is."""
    if values is None:
        return _NO_REALS
    array = np.asarray(values)
    if array.size and array.dtype.kind not in "fiu":
        raise TypeError(f"{what}: real numbers expected, not {array.dtype}")
    return np.ascontiguousarray(array, dtype=np.float64).reshape(-1)


def _split(raw: bytes, lengths: Sequence[int]) -> list[bytes]:
    """The pieces that lie back to back in ``raw``, one per length."""
    out, at = [], 0
    for length in lengths:
        out.append(raw[at:at + length])
        at += length
    return out


def _char_arrays(chars: CharValues, counts: IntValues) -> tuple[np.ndarray, np.ndarray]:
    """The characters as bytes, and their counts: given, or one per string of a list."""
    if chars is None:
        return _NO_CHARS, _int_array(counts, "char_counts")
    if isinstance(chars, str):
        chars = chars.encode("utf-8", "surrogateescape")
    if isinstance(chars, (bytes, bytearray, memoryview)):
        return np.frombuffer(chars, dtype=np.uint8), _int_array(counts, "char_counts")
    if isinstance(chars, np.ndarray):
        if chars.dtype.itemsize != 1:
            raise TypeError(f"chars: one-byte elements expected, not {chars.dtype}")
        return np.ascontiguousarray(chars).reshape(-1).view(np.uint8), \
            _int_array(counts, "char_counts")
    pieces = [_name(piece) for piece in chars]
    joined = np.frombuffer(b"".join(pieces), dtype=np.uint8)
    if counts is None:
        return joined, np.array([len(piece) for piece in pieces], dtype=np.int32)
    return joined, _int_array(counts, "char_counts")


class Sizes(NamedTuple):
    """How long the six arrays of a transfer are, as ``rp_getsize`` tells."""
    ints: int
    int_counts: int
    reals: int
    real_counts: int
    chars: int
    char_counts: int


class Data:
    """What :meth:`Repository.get` retrieved: six numpy arrays, owned by the caller.

    ``ints``, ``int_counts``, ``real_counts`` and ``char_counts`` are int32, ``reals``
    float64, ``chars`` uint8 (the characters of all Strings back to back).
    """

    __slots__ = _TRANSFER_ARRAYS

    def __init__(self, sizes: Sizes) -> None:
        self.ints = np.empty(sizes.ints, dtype=np.int32)
        self.int_counts = np.empty(sizes.int_counts, dtype=np.int32)
        self.reals = np.empty(sizes.reals, dtype=np.float64)
        self.real_counts = np.empty(sizes.real_counts, dtype=np.int32)
        self.chars = np.empty(sizes.chars, dtype=np.uint8)
        self.char_counts = np.empty(sizes.char_counts, dtype=np.int32)

    def strings(self) -> list[str]:
        """The Strings, one per count entry, decoded as UTF-8."""
        return [piece.decode("utf-8", "surrogateescape")
                for piece in _split(self.chars.tobytes(), self.char_counts.tolist())]

    def __repr__(self) -> str:
        figures = ", ".join(f"{field}={len(getattr(self, field))}" for field in self.__slots__)
        return f"<Data {figures}>"


class _NativeLock:
    """The library's own lock, through rp_lock and rp_unlock; reentrant."""

    __slots__ = ("_acquire", "_release")

    def __init__(self, lib: ctypes.CDLL) -> None:
        self._acquire = lib.rp_lock
        self._release = lib.rp_unlock

    def __enter__(self) -> None:
        self._acquire()

    def __exit__(self, *_: Any) -> None:
        self._release()


class Repository:
    """The library's repository, opened by ``with`` (or :meth:`open`) and closed at its end.

    One repository is open per process at a time; a second open raises :class:`Error`.
    After a close a new one can be opened: the library starts once per process, so that one
    runs on a private copy of the library, with its own message file and an empty state.
    Objects of a closed repository raise :class:`Error`.
    """

    _open_one: Optional[Repository] = None
    _opened_before = False
    _opening = threading.Lock()

    def __init__(self, messages_path: PathLike) -> None:
        self.messages_path = os.fspath(messages_path)
        self._lib: Optional[ctypes.CDLL] = None
        self._lock: Optional[_NativeLock] = None
        self._seen = 0  # bytes of the message file already handed out

    # ---- Lifecycle ---------------------------------------------------------------------

    def open(self) -> Repository:
        """Initializes the library and creates the message file; gives the repository."""
        with Repository._opening:
            if Repository._open_one is not None:
                raise Error("open", None, explanation="a repository is already open in this "
                            "process; close it first")
            lib = _library.load(fresh=Repository._opened_before)
            Repository._opened_before = True
            status = c_int()
            lib.rp_initialize(os.fsencode(self.messages_path), byref(status))
            if status.value != 0:
                lib.rp_close()
                raise Error("rp_initialize", status.value, explanation="cannot create the "
                            f"message file {self.messages_path!r}")
            self._lib = lib
            self._lock = _NativeLock(lib)
            self._seen = 0
            Repository._open_one = self
        return self

    def close(self) -> None:
        """Releases everything the repository holds and closes the message file."""
        with Repository._opening:
            if self._lib is None:
                return
            with self._lock:
                self._lib.rp_close()
            self._lib = None
            Repository._open_one = None

    def __enter__(self) -> Repository:
        return self.open()

    def __exit__(self, *_: Any) -> None:
        self.close()

    @property
    def closed(self) -> bool:
        return self._lib is None

    def __repr__(self) -> str:
        state = "closed" if self._lib is None else "open"
        return f"<Repository {state}, messages {self.messages_path!r}>"

    # ---- Calls, statuses and messages --------------------------------------------------

    @property
    def lib(self) -> ctypes.CDLL:
        """The loaded library, for calling an entry point directly (under :meth:`lock`)."""
        if self._lib is None:
            raise Error("repository", None, explanation="the repository is closed")
        return self._lib

    def lock(self) -> _NativeLock:
        """The library's lock (reentrant), for ``with repo.lock():`` around calls that must
        run as one; the package's own calls take it as well."""
        self.lib  # raises when closed
        assert self._lock is not None
        return self._lock

    def _new_messages(self) -> str:
        try:
            with open(self.messages_path, "rb") as file:
                file.seek(self._seen)
                data = file.read()
        except OSError:
            return ""
        self._seen += len(data)
        return data.decode("utf-8", "replace").replace("\r\n", "\n")

    def _status_text(self, operation: str, status: int) -> str:
        text = self.lib.rp_status_text(operation.encode(), status)
        return text.decode() if text else ""

    def _fail(self, operation: str, status: int, with_messages: bool = True) -> Error:
        """The exception for a failed call; run while the lock is held, so that the messages
        read are this call's."""
        messages = self._new_messages() if with_messages else ""
        explanation = self._status_text(operation, status)
        if status == STATUS_NO_MEMORY:
            kind: type[Error] = OutOfMemory
        elif status in _NOT_FOUND.get(operation, ()):
            kind = NotFound
        else:
            kind = Error
        return kind(operation, status, messages, explanation)

    def _call(self, operation: str, *args: Any) -> None:
        lib = self.lib
        status = c_int()
        with self._lock:
            getattr(lib, operation)(*args, byref(status))
            if status.value:
                raise self._fail(operation, status.value)

    # ---- Definition files and the dump --------------------------------------------------

    def read(self, path: PathLike, directory_variable: Optional[Name] = None) -> None:
        """Reads a definition file. Without ``directory_variable`` the path is used as it
        stands; with it, ``path`` is a file name in the directory the variable names.

        A file with reported lines (status 2) issues a :class:`RepositWarning` with the
        messages and keeps what the lines did not spoil; a file that cannot be read raises.
        Each path is read once per repository.
        """
        lib = self.lib
        status = c_int()
        variable = b"" if directory_variable is None else _name(directory_variable)
        with self._lock:
            lib.rp_read(variable, os.fsencode(path), byref(status))
            if status.value == 2:
                text = self._new_messages()
            elif status.value:
                raise self._fail("rp_read", status.value)
        if status.value == 2:
            warnings.warn(RepositWarning(text.rstrip("\n")), stacklevel=2)

    def dump(self, path: PathLike, templates: bool = True, accesses: bool = True,
             instances: bool = True) -> None:
        """Writes the selected kinds to a new text file."""
        self._call("rp_dump", os.fsencode(path), int(bool(templates)), int(bool(accesses)),
                   int(bool(instances)))

    # ---- Instances ----------------------------------------------------------------------

    def new(self, instance: Name, template: Name) -> Instance:
        """Creates an instance of a template, holding only its root object."""
        root = c_void_p()
        self._call("rp_new", _name(instance), _name(template), byref(root))
        return Instance(self, _name(instance))  # spelled as asked, which is as defined

    def find(self, instance: Name) -> Instance:
        """The instance of that name; raises :class:`NotFound` when there is none."""
        found = self._definition(INSTANCE, _name(instance))
        if found is None:
            raise NotFound("rp_find", None, explanation="no instance "
                           + repr(_name(instance).decode("utf-8", "surrogateescape")))
        return Instance(self, found[1])

    def delete(self, instance: Union[Name, Instance]) -> None:
        """Releases an instance with its objects; they raise from now on."""
        name = instance._name if isinstance(instance, Instance) else _name(instance)
        self._call("rp_delete", name)

    def query(self, instance: Name, kind: Name, parent: Optional[Object] = None) -> list[Object]:
        """The objects of ``kind`` under ``parent`` (the root when none), in sibling order."""
        instance = _name(instance)
        if parent is None:
            root = self.find(instance).root
            if root is None:
                return []
            parent = root
        capacity = max(64, 2 * len(parent.children))
        lib = self.lib
        while True:
            handles = np.empty(capacity, dtype=np.uintp)
            found, status = c_int(), c_int()
            with self._lock:
                lib.rp_query(instance, _name(kind), byref(c_void_p(parent.handle)), capacity,
                             handles.ctypes.data, byref(found), byref(status))
                if status.value not in (0, 6):
                    raise self._fail("rp_query", status.value)
                if status.value == 6:
                    self._new_messages()  # the overflow's message: asked again, larger
            if status.value == 0:
                return [Object(self, INSTANCE, instance, int(h)) for h in handles[:found.value]]
            capacity *= 4

    def _allocate(self, kind: int, definition: bytes, object_kind: Name, parent: Object) -> Object:
        if kind != INSTANCE:
            raise Error("rp_allocate", None, explanation="only instance objects grow")
        parent_handle, new = c_void_p(parent.handle), c_void_p()
        self._call("rp_allocate", definition, _name(object_kind), byref(parent_handle),
                   byref(new))
        return Object(self, INSTANCE, definition, new.value)

    # ---- Data transfer ------------------------------------------------------------------

    def size(self, instance: Name, access: Name) -> Sizes:
        """How long the six arrays of a transfer through ``access`` are."""
        counts = [c_int() for _ in range(6)]
        self._call("rp_getsize", _name(instance), _name(access), *map(byref, counts))
        return Sizes(*(c.value for c in counts))

    def put(self, instance: Name, access: Name, *, ints: IntValues = None,
            int_counts: IntValues = None, reals: RealValues = None,
            real_counts: IntValues = None, chars: CharValues = None,
            char_counts: IntValues = None) -> None:
        """Stores values through an access, as ``rp_putdata`` takes them.

        Sequences or numpy arrays; int32 and float64 arrays are passed without a copy, others
        are converted (integers must fit in 32 bits). ``chars`` may be ``str`` (UTF-8),
        bytes, or a list of strings, whose lengths are then the ``char_counts``.
        """
        i = _int_array(ints, "ints")
        ic = _int_array(int_counts, "int_counts")
        r = _real_array(reals, "reals")
        rc = _int_array(real_counts, "real_counts")
        c, cc = _char_arrays(chars, char_counts)
        self._call("rp_putdata", _name(instance), _name(access),
                   *_pairs((i, ic, r, rc, c, cc)))

    def get(self, instance: Name, access: Name) -> Data:
        """Retrieves the values an access selects into new numpy arrays sized by
        :meth:`size`; the size and the retrieval run as one under the library's lock."""
        instance, access = _name(instance), _name(access)
        with self._lock:
            data = Data(self.size(instance, access))
            self._call("rp_getdata", instance, access,
                       *_pairs([getattr(data, field) for field in _TRANSFER_ARRAYS]))
        return data

    # ---- Looking inside -----------------------------------------------------------------

    @property
    def templates(self) -> list[Template]:
        return [Template(self, name) for name in self._definition_names(TEMPLATE)]

    @property
    def accesses(self) -> list[Access]:
        return [Access(self, name) for name in self._definition_names(ACCESS)]

    @property
    def instances(self) -> list[Instance]:
        return [Instance(self, name) for name in self._definition_names(INSTANCE)]

    def _inspect(self, operation: str, call: Callable[[c_int], None]) -> int:
        """Runs a look-inside call with a status; statuses other than 0 and 6 raise."""
        status = c_int()
        call(status)
        if status.value not in (0, 6):
            raise self._fail(operation, status.value, with_messages=False)
        return status.value

    def _sized(self, operation: str, fill: Callable[[int, int, c_int], None],
               sizes: Callable[[], tuple[int, int]], capacity: int = 16,
               n_chars: int = 256) -> None:
        """Calls ``fill(capacity, n_chars, status)`` until nothing was too small."""
        with self._lock:
            while self._inspect(operation, lambda s: fill(capacity, n_chars, s)) == 6:
                capacity, n_chars = sizes()

    def _definition_names(self, kind: int) -> list[bytes]:
        lib = self.lib
        count, total = c_int(), c_int()
        state: dict[str, Any] = {}

        def fill(capacity: int, n_chars: int, status: c_int) -> None:
            state["lengths"] = (c_int * capacity)()
            state["chars"] = ctypes.create_string_buffer(n_chars)
            lib.rp_definitions(kind, capacity, state["lengths"], n_chars, state["chars"],
                               byref(count), byref(total), byref(status))

        self._sized("rp_definitions", fill, lambda: (count.value, total.value))
        return _split(state["chars"].raw, state["lengths"][:count.value])

    def _definition(self, kind: int, name: bytes) -> Optional[tuple[Optional[int], bytes, bytes]]:
        """Root handle, own name and template name; None when there is no such definition."""
        lib = self.lib
        root, lengths = c_void_p(), (c_int * 2)()
        chars = ctypes.create_string_buffer(256)
        status = c_int()
        with self._lock:
            lib.rp_definition(kind, name, byref(root), len(chars), chars, lengths, byref(status))
            if status.value == 6:
                chars = ctypes.create_string_buffer(lengths[0] + lengths[1])
                lib.rp_definition(kind, name, byref(root), len(chars), chars, lengths,
                                  byref(status))
        if status.value == 2:
            return None
        if status.value:
            raise self._fail("rp_definition", status.value, with_messages=False)
        own, template = _split(chars.raw, lengths[:2])
        return root.value, own, template

    def _object_name(self, kind: int, definition: bytes, handle: int) -> str:
        lib = self.lib
        length = c_int()
        state: dict[str, Any] = {}

        def fill(_: int, n_chars: int, status: c_int) -> None:
            state["chars"] = ctypes.create_string_buffer(n_chars)
            lib.rp_objectname(kind, definition, handle, n_chars, state["chars"], byref(length),
                              byref(status))

        self._sized("rp_objectname", fill, lambda: (1, length.value), n_chars=64)
        return state["chars"].raw[:length.value].decode("utf-8", "surrogateescape")

    def _children(self, kind: int, definition: bytes, handle: int) -> list[int]:
        lib = self.lib
        count = c_int()
        state: dict[str, Any] = {}

        def fill(capacity: int, _: int, status: c_int) -> None:
            state["handles"] = np.empty(capacity, dtype=np.uintp)
            lib.rp_children(kind, definition, handle, capacity, state["handles"].ctypes.data,
                            byref(count), byref(status))

        self._sized("rp_children", fill, lambda: (count.value, 0), capacity=32)
        return state["handles"][:count.value].tolist()

    def _attribute_list(self, kind: int, definition: bytes, handle: int
                        ) -> list[tuple[str, int, float]]:
        """(name, type code, value) of each attribute, in order."""
        lib = self.lib
        count, total = c_int(), c_int()
        state: dict[str, Any] = {}

        def fill(capacity: int, n_chars: int, status: c_int) -> None:
            state["types"] = (c_int * capacity)()
            state["values"] = (ctypes.c_double * capacity)()
            state["lengths"] = (c_int * capacity)()
            state["chars"] = ctypes.create_string_buffer(n_chars)
            lib.rp_attributes(kind, definition, handle, capacity, state["types"],
                              state["values"], state["lengths"], n_chars, state["chars"],
                              byref(count), byref(total), byref(status))

        self._sized("rp_attributes", fill, lambda: (count.value, total.value))
        n = count.value
        names = _split(state["chars"].raw, state["lengths"][:n])
        return [(name.decode("utf-8", "surrogateescape"), state["types"][i], state["values"][i])
                for i, name in enumerate(names)]

    def _attribute_types(self, kind: int, definition: bytes, handle: int) -> dict[str, str]:
        return {name: TYPE_NAMES.get(code, str(code))
                for name, code, _ in self._attribute_list(kind, definition, handle)}

    def _attributes(self, kind: int, definition: bytes, handle: int) -> dict[str, Value]:
        with self._lock:  # the list and the buffers as one picture
            return {name: self._value(kind, definition, handle, position, code, value)
                    for position, (name, code, value)
                    in enumerate(self._attribute_list(kind, definition, handle))}

    def _value(self, kind: int, definition: bytes, handle: int, position: int, code: int,
               value: float) -> Value:
        if code in (1, 2):
            return None if value == MISSING_INT else int(value)
        if code == 3:
            return None if value == MISSING_REAL else float(value)
        if code not in (4, 5, 6) or not value > 0:
            return None
        elements = int(value)
        ints = np.empty(elements if code == 5 else 0, dtype=np.int32)
        reals = np.empty(elements if code == 6 else 0, dtype=np.float64)
        chars = np.empty(elements if code == 4 else 0, dtype=np.uint8)
        got = c_int()
        self._inspect("rp_attributedata", lambda status: self.lib.rp_attributedata(
            kind, definition, handle, position, ints.size, _address(ints), reals.size,
            _address(reals), chars.size, _address(chars), byref(got), byref(status)))
        if code == 4:
            return chars[:got.value].tobytes().decode("utf-8", "surrogateescape")
        return (ints if code == 5 else reals)[:got.value]
