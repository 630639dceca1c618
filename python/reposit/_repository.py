# SPDX-License-Identifier: Apache-2.0
"""The repository: opening and closing the library, and every operation on it."""

from __future__ import annotations

import ctypes
import os
import threading
import warnings
import weakref
from ctypes import byref, c_int, c_void_p
from typing import Any, Callable, NamedTuple, Optional, Sequence, Union

import numpy as np

from . import _library
from ._errors import Error, NotFound, OutOfMemory, RepositWarning
from ._library import Library
from ._objects import (ACCESS, INSTANCE, MISSING_INT, MISSING_REAL, TEMPLATE, Access, Definition,
                       Instance, Object, ObjectList, Template, Value)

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

# The statuses, by the library's names, that mean "what you named does not exist".
_NOT_FOUND = {
    "RP_NEW_NO_SUCH_TEMPLATE", "RP_DELETE_NO_SUCH_INSTANCE", "RP_OBJECT_NO_SUCH_INSTANCE",
    "RP_OBJECT_NO_SUCH_KIND", "RP_TRANSFER_NO_SUCH_INSTANCE", "RP_TRANSFER_NO_SUCH_ACCESS",
    "RP_INSPECT_NO_SUCH_DEFINITION", "RP_SAVE_NO_SUCH_INSTANCE",
}


def _text(value: Name, what: str) -> bytes:
    """A name as the library takes it: text (UTF-8) or bytes, without a NUL, which would end
    it early."""
    if isinstance(value, str):
        data = value.encode("utf-8", "surrogateescape")
    elif isinstance(value, bytes):
        data = value
    else:
        raise TypeError(f"{what}: a name is str or bytes, not {type(value).__name__}")
    if b"\0" in data:
        raise ValueError(f"{what}: a name cannot hold a NUL character: {value!r}")
    return data


def _path(path: PathLike, what: str) -> bytes:
    """A path as the library takes it; a NUL would cut it short."""
    data = os.fsencode(path)
    if b"\0" in data:
        raise ValueError(f"{what}: a path cannot hold a NUL character: {path!r}")
    return data


def _directory_variable(value: Optional[Name]) -> bytes:
    """The variable whose folder holds a file that is read, as the library takes it: empty
    for none, the path then used as it stands."""
    return b"" if value is None else _text(value, "directory_variable")


def _piece(value: Any) -> bytes:
    """One String of a list given as ``chars``."""
    if isinstance(value, str):
        return value.encode("utf-8", "surrogateescape")
    if isinstance(value, (bytes, bytearray, memoryview)):
        return bytes(value)
    raise TypeError(f"chars: each String is str or bytes, not {type(value).__name__}")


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
    if not isinstance(chars, (list, tuple)):
        raise TypeError("chars: str, bytes, a one-byte numpy array or a list of strings, not "
                        + type(chars).__name__)
    pieces = [_piece(piece) for piece in chars]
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


def _close_library(lib: Library) -> None:
    """Closes a repository's library: everything released, the message file closed. The
    library is unloaded once nothing refers to it any more."""
    with lib.guard:
        lib.rp_close()


class Repository:
    """The library's repository, opened by ``with`` (or :meth:`open`) and closed at its end.

    Any number of repositories may be open at once, each with a state of its own: the first of
    a process runs on the library, every other on a private copy of it, with its own message
    file and an empty state at first. A repository that is closed, or collected while open,
    gives its copy back. Objects of a closed repository raise :class:`Error`.
    """

    def __init__(self, messages_path: PathLike) -> None:
        self._messages = _path(messages_path, "messages_path")
        self.messages_path = os.fspath(messages_path)
        self._lib: Optional[Library] = None
        self._closing: Optional[weakref.finalize] = None
        self._state = threading.Lock()  # opening and closing take turns
        self._seen = 0  # bytes of the message file already handed out

    # ---- Lifecycle ---------------------------------------------------------------------

    def open(self) -> Repository:
        """Initializes the library and creates the message file; gives the repository."""
        with self._state:
            if self._lib is not None:
                raise Error("open", None, explanation="this repository is open already")
            lib = _library.load()
            status = c_int()
            try:
                with lib.guard:
                    lib.rp_initialize(self._messages, byref(status))
                    if status.value:
                        raise Error("rp_initialize", status.value, explanation="cannot create "
                                    f"the message file {self.messages_path!r}",
                                    status_name=lib.status_name("rp_initialize", status.value))
                # A repository collected while open closes: in a notebook, a cell that opens
                # one again drops the one it opened before.
                closing = weakref.finalize(self, _close_library, lib)
                closing.atexit = False  # at exit other threads may still hold the lock
                self._lib, self._closing, self._seen = lib, closing, 0
            except BaseException:  # a failure, or an interrupt, before the repository is open
                if self._lib is not lib:
                    _close_library(lib)  # its message file closed before its copy goes
                raise
        return self

    def close(self) -> None:
        """Releases everything the repository holds and closes the message file."""
        with self._state:
            lib, self._lib = self._lib, None
            if lib is None:
                return
            assert self._closing is not None
            self._closing.detach()
            _close_library(lib)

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
    def lib(self) -> Library:
        """The loaded library, for calling an entry point directly (under :meth:`lock`)."""
        lib = self._lib
        if lib is None:
            raise Error("repository", None, explanation="the repository is closed")
        return lib

    def lock(self) -> Any:
        """The library's lock (reentrant), for ``with repo.lock():`` around calls that must
        run as one; the package's own calls take it as well. No interrupt leaves it held."""
        return self.lib.guard

    def _named(self, value: Union[Name, Definition], kind: type, what: str) -> bytes:
        """The name of a definition given by name or as the package's object for it."""
        if isinstance(value, Definition):
            if not isinstance(value, kind):
                raise TypeError(f"{what}: an {kind.__name__} or its name, not {value!r}")
            if value._repo is not self:
                raise ValueError(f"{what}: {value!r} belongs to another repository")
            return value._name
        return _text(value, what)

    def _new_messages(self) -> str:
        try:
            with open(self.messages_path, "rb") as file:
                file.seek(self._seen)
                data = file.read()
        except OSError:
            return ""
        self._seen += len(data)
        return data.decode("utf-8", "replace").replace("\r\n", "\n")

    def _fail(self, lib: Library, operation: str, status: int,
              with_messages: bool = True) -> Error:
        """The exception for a failed call; run while the lock is held, so that the messages
        read are this call's."""
        messages = self._new_messages() if with_messages else ""
        name = lib.status_name(operation, status)
        if name == "RP_STATUS_NO_MEMORY":
            kind: type[Error] = OutOfMemory
        elif name in _NOT_FOUND:
            kind = NotFound
        else:
            kind = Error
        return kind(operation, status, messages, lib.status_text(operation, status), name)

    def _call(self, operation: str, *args: Any) -> None:
        lib = self.lib
        status = c_int()
        with lib.guard:
            getattr(lib, operation)(*args, byref(status))
            if status.value:
                raise self._fail(lib, operation, status.value)

    # ---- Definition files and the dump --------------------------------------------------

    def read(self, path: PathLike, directory_variable: Optional[Name] = None) -> None:
        """Reads a definition file. Without ``directory_variable`` the path is used as it
        stands; with it, ``path`` is a file name in the directory the variable names.

        A file with reported lines issues a :class:`RepositWarning` with the messages and
        keeps what the lines did not spoil; a file that cannot be read raises. Each path is
        read once per repository.
        """
        lib = self.lib
        variable = _directory_variable(directory_variable)
        file = _path(path, "path")
        status = c_int()
        with lib.guard:
            lib.rp_read(variable, file, byref(status))
            reported = status.value == lib.status("rp_read", "RP_READ_REPORTED")
            if reported:
                text = self._new_messages()
            elif status.value:
                raise self._fail(lib, "rp_read", status.value)
        if reported:
            warnings.warn(RepositWarning(text.rstrip("\n")), stacklevel=2)

    def dump(self, path: PathLike, templates: bool = True, accesses: bool = True,
             instances: bool = True) -> None:
        """Writes the selected kinds to a new text file."""
        self._call("rp_dump", _path(path, "path"), int(bool(templates)), int(bool(accesses)),
                   int(bool(instances)))

    # ---- Saved files --------------------------------------------------------------------

    def save(self, path: PathLike, instance: Optional[Union[Name, Instance]] = None) -> None:
        """Writes the instance, or every instance when none is given, to a saved file with
        every value exactly; a file of that name is replaced only once the new one is whole."""
        name = b"" if instance is None else self._named(instance, Instance, "instance")
        self._call("rp_save", _path(path, "path"), name)

    def restore(self, path: PathLike, directory_variable: Optional[Name] = None
                ) -> list[Instance]:
        """Makes the instances of a saved file again, as they were saved, and gives them in
        the file's order; all or none: when it raises, none of them was made. The path is
        taken as :meth:`read` takes it."""
        lib = self.lib
        variable = _directory_variable(directory_variable)
        with lib.guard:
            before = len(self._definition_names(INSTANCE))
            self._call("rp_restore", variable, _path(path, "path"))
            # Restored instances join the end of the list, in the file's order.
            return [Instance(self, name) for name in self._definition_names(INSTANCE)[before:]]

    # ---- Instances ----------------------------------------------------------------------

    def new(self, instance: Union[Name, Instance], template: Union[Name, Template]) -> Instance:
        """Creates an instance of a template, holding only its root object."""
        name = self._named(instance, Instance, "instance")
        root = c_void_p()
        self._call("rp_new", name, self._named(template, Template, "template"), byref(root))
        return Instance(self, name)  # spelled as asked, which is as defined

    def find(self, instance: Union[Name, Instance]) -> Instance:
        """The instance of that name; raises :class:`NotFound` when there is none."""
        name = self._named(instance, Instance, "instance")
        found = self._definition(INSTANCE, name)
        if found is None:
            raise NotFound("rp_find", None, explanation="no instance "
                           + repr(name.decode("utf-8", "surrogateescape")))
        return Instance(self, found[1])

    def delete(self, instance: Union[Name, Instance]) -> None:
        """Releases an instance with its objects; they raise from now on."""
        self._call("rp_delete", self._named(instance, Instance, "instance"))

    def query(self, instance: Union[Name, Instance], kind: Name,
              parent: Optional[Object] = None) -> list[Object]:
        """The objects of ``kind`` under ``parent`` (the root when none), in sibling order."""
        name = self._named(instance, Instance, "instance")
        kind_name = _text(kind, "kind")
        if parent is None:
            root = self.find(name).root
            if root is None:
                return []
            parent = root
        self._own_object(parent, "parent")
        capacity = max(64, 2 * len(parent.children))
        lib = self.lib
        full = lib.status("rp_query", "RP_QUERY_ARRAY_FULL")
        while True:
            handles = np.empty(capacity, dtype=np.uintp)
            found, status = c_int(), c_int()
            with lib.guard:
                lib.rp_query(name, kind_name, byref(c_void_p(parent.handle)), capacity,
                             handles.ctypes.data, byref(found), byref(status))
                if status.value == full:
                    self._new_messages()  # the overflow's message: asked again, larger
                elif status.value:
                    raise self._fail(lib, "rp_query", status.value)
            if status.value != full:
                return [Object(self, INSTANCE, name, int(h)) for h in handles[:found.value]]
            capacity *= 4

    def _own_object(self, value: Any, what: str) -> None:
        if not isinstance(value, Object):
            raise TypeError(f"{what}: an Object, not {type(value).__name__}")
        if value._repo is not self:
            raise ValueError(f"{what}: {value!r} belongs to another repository")

    def _allocate(self, kind: int, definition: bytes, object_kind: Name, parent: Object,
                  count: Optional[int]) -> Union[Object, ObjectList]:
        if kind != INSTANCE:
            raise Error("rp_allocate", None, explanation="only instance objects grow")
        kind_name = _text(object_kind, "kind")
        if count is None:
            parent_handle, new = c_void_p(parent.handle), c_void_p()
            self._call("rp_allocate", definition, kind_name, byref(parent_handle), byref(new))
            return Object(self, INSTANCE, definition, new.value)
        if not isinstance(count, int) or isinstance(count, bool) or count < 0:
            raise ValueError(f"count: a number of objects, 0 or more, not {count!r}")
        return ObjectList(self, definition, self._allocate_many(definition, kind_name,
                                                                parent.handle, count))

    def _allocate_many(self, definition: bytes, kind: bytes, parent: int, count: int
                       ) -> np.ndarray:
        """``count`` objects under ``parent`` in one hold of the lock: their handles. The loop
        runs in C where the bulk helper is there, else in Python with nothing in it but the
        call and its status. A failure stops it and raises, the objects made before it kept."""
        lib = self.lib
        handles = np.zeros(count, dtype=np.uintp)
        status = c_int()
        loop = _library.allocate_many()
        with lib.guard:
            if loop is not None:
                loop(lib.address("rp_allocate"), definition, kind, parent, count,
                     handles.ctypes.data, byref(status))
            else:
                allocate, parent_arg, status_arg = lib.rp_allocate, byref(c_void_p(parent)), \
                    byref(status)
                first, step = handles.ctypes.data, handles.itemsize
                for address in range(first, first + step * count, step):
                    allocate(definition, kind, parent_arg, address, status_arg)
                    if status.value:
                        break
            if status.value:
                raise self._fail(lib, "rp_allocate", status.value)
        return handles

    # ---- Data transfer ------------------------------------------------------------------

    def size(self, instance: Union[Name, Instance], access: Union[Name, Access]) -> Sizes:
        """How long the six arrays of a transfer through ``access`` are."""
        return self._size(self._named(instance, Instance, "instance"),
                          self._named(access, Access, "access"))

    def _size(self, instance: bytes, access: bytes) -> Sizes:
        counts = [c_int() for _ in range(6)]
        self._call("rp_getsize", instance, access, *map(byref, counts))
        return Sizes(*(c.value for c in counts))

    def put(self, instance: Union[Name, Instance], access: Union[Name, Access], *,
            ints: IntValues = None, int_counts: IntValues = None, reals: RealValues = None,
            real_counts: IntValues = None, chars: CharValues = None,
            char_counts: IntValues = None) -> None:
        """Stores values through an access, as ``rp_putdata`` takes them.

        Sequences or numpy arrays; int32 and float64 arrays are passed without a copy, others
        are converted (integers must fit in 32 bits). ``chars`` may be ``str`` (UTF-8),
        bytes, or a list of strings, whose lengths are then the ``char_counts``. An array
        shorter or longer than :meth:`size` tells once the values are stored issues a
        :class:`RepositWarning`; the values are stored all the same, as the library stores
        them.
        """
        name = self._named(instance, Instance, "instance")
        access_name = self._named(access, Access, "access")
        arrays = (_int_array(ints, "ints"), _int_array(int_counts, "int_counts"),
                  _real_array(reals, "reals"), _int_array(real_counts, "real_counts"),
                  *_char_arrays(chars, char_counts))
        with self.lib.guard:
            self._call("rp_putdata", name, access_name, *_pairs(arrays))
            # The sizes the store leaves are those of the arrays it should have been given.
            sizes = self._size(name, access_name)
        wrong = [f"{field} has {array.size} where the access takes {wanted}"
                 for field, array, wanted in zip(_TRANSFER_ARRAYS, arrays, sizes)
                 if array.size != wanted]
        if wrong:
            warnings.warn(RepositWarning(
                f"put {name.decode('utf-8', 'surrogateescape')!r} through "
                f"{access_name.decode('utf-8', 'surrogateescape')!r}: " + "; ".join(wrong)),
                stacklevel=2)

    def get(self, instance: Union[Name, Instance], access: Union[Name, Access]) -> Data:
        """Retrieves the values an access selects into new numpy arrays sized by
        :meth:`size`; the size and the retrieval run as one under the library's lock."""
        name = self._named(instance, Instance, "instance")
        access_name = self._named(access, Access, "access")
        with self.lib.guard:
            data = Data(self._size(name, access_name))
            self._call("rp_getdata", name, access_name,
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

    def _inspect(self, lib: Library, operation: str, call: Callable[[c_int], None]) -> bool:
        """Runs a look-inside call with a status: True when an array was too small; other
        statuses raise."""
        status = c_int()
        call(status)
        if status.value == lib.status(operation, "RP_INSPECT_ARRAY_FULL"):
            return True
        if status.value:
            raise self._fail(lib, operation, status.value, with_messages=False)
        return False

    def _sized(self, operation: str, fill: Callable[[int, int, c_int], None],
               sizes: Callable[[], tuple[int, int]], capacity: int = 16,
               n_chars: int = 256) -> None:
        """Calls ``fill(capacity, n_chars, status)`` until nothing was too small."""
        lib = self.lib
        with lib.guard:
            while self._inspect(lib, operation, lambda s: fill(capacity, n_chars, s)):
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
        with lib.guard:
            lib.rp_definition(kind, name, byref(root), len(chars), chars, lengths, byref(status))
            if status.value == lib.status("rp_definition", "RP_INSPECT_ARRAY_FULL"):
                chars = ctypes.create_string_buffer(lengths[0] + lengths[1])
                lib.rp_definition(kind, name, byref(root), len(chars), chars, lengths,
                                  byref(status))
        if status.value == lib.status("rp_definition", "RP_INSPECT_NO_SUCH_DEFINITION"):
            return None
        if status.value:
            raise self._fail(lib, "rp_definition", status.value, with_messages=False)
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
        names = self.lib.type_names
        return {name: names.get(code, str(code))
                for name, code, _ in self._attribute_list(kind, definition, handle)}

    def _attributes(self, kind: int, definition: bytes, handle: int) -> dict[str, Value]:
        lib = self.lib
        with lib.guard:  # the list and the buffers as one picture
            return {name: self._value(lib, kind, definition, handle, position, code, value)
                    for position, (name, code, value)
                    in enumerate(self._attribute_list(kind, definition, handle))}

    def _value(self, lib: Library, kind: int, definition: bytes, handle: int, position: int,
               code: int, value: float) -> Value:
        keyword = lib.type_names.get(code)
        if keyword in ("Integer", "Enum"):
            return None if value == MISSING_INT else int(value)
        if keyword == "Real":
            return None if value == MISSING_REAL else float(value)
        if keyword not in ("String", "Intarray", "Realarray") or not value > 0:
            return None
        elements = int(value)
        ints = np.empty(elements if keyword == "Intarray" else 0, dtype=np.int32)
        reals = np.empty(elements if keyword == "Realarray" else 0, dtype=np.float64)
        chars = np.empty(elements if keyword == "String" else 0, dtype=np.uint8)
        got = c_int()
        self._inspect(lib, "rp_attributedata", lambda status: lib.rp_attributedata(
            kind, definition, handle, position, ints.size, _address(ints), reals.size,
            _address(reals), chars.size, _address(chars), byref(got), byref(status)))
        if keyword == "String":
            return chars[:got.value].tobytes().decode("utf-8", "surrogateescape")
        return (ints if keyword == "Intarray" else reals)[:got.value]
