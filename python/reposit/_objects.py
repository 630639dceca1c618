# SPDX-License-Identifier: Apache-2.0
"""What a repository holds, as Python sees it: definitions, objects and their attributes."""

from __future__ import annotations

import html
import operator
from typing import TYPE_CHECKING, Any, ClassVar, Iterator, Mapping, Optional, Sequence, overload

import numpy as np

from . import _library
from ._errors import NotFound

if TYPE_CHECKING:
    from ._repository import Repository

#: Definition kinds as the look-inside entry points number them.
TEMPLATE, ACCESS, INSTANCE = 1, 2, 3


class _TypeNames(Mapping[int, str]):
    """The attribute type codes with their keywords (``{1: "Integer", ...}``), as the library
    names them with ``rp_type_name``; asked when first used."""

    def _names(self) -> dict[int, str]:
        return _library.names_library().type_names

    def __getitem__(self, code: int) -> str:
        return self._names()[code]

    def __iter__(self) -> Iterator[int]:
        return iter(self._names())

    def __len__(self) -> int:
        return len(self._names())

    def __repr__(self) -> str:
        return repr(self._names())


#: Attribute type codes and their keywords, from the library.
TYPE_NAMES: Mapping[int, str] = _TypeNames()

#: The unset values of Integer and Enum, and of Real; also the fill of missing elements.
MISSING_INT = 99999999
MISSING_REAL = 1.0e35

Value = Optional[Any]  # int | float | str | numpy.ndarray | None


class Object:
    """One object of a template, access or instance tree.

    It holds the object's handle and the definition it belongs to; every property asks the
    library afresh, which checks that the handle is still a live object of that definition,
    so an object of a deleted instance raises :class:`reposit.NotFound` or
    :class:`reposit.Error`, never crashes.
    """

    __slots__ = ("_repo", "_kind", "_definition", "handle")

    def __init__(self, repo: Repository, kind: int, definition: bytes, handle: int) -> None:
        self._repo = repo
        self._kind = kind
        self._definition = definition
        #: The object's handle, the address the C entry points take.
        self.handle = handle

    @property
    def definition(self) -> str:
        """The name of the template, access or instance the object belongs to."""
        return self._definition.decode("utf-8", "surrogateescape")

    @property
    def name(self) -> str:
        """The object's name: its kind."""
        return self._repo._object_name(self._kind, self._definition, self.handle)

    @property
    def children(self) -> list[Object]:
        """The object's children, in sibling order (a new list each time)."""
        return [Object(self._repo, self._kind, self._definition, handle)
                for handle in self._repo._children(self._kind, self._definition, self.handle)]

    @property
    def attributes(self) -> dict[str, Value]:
        """The attributes by name, in their order, with copies of their values.

        ``int`` for Integer and Enum, ``float`` for Real, ``str`` for String, numpy arrays
        (int32, float64) for Intarray and Realarray; ``None`` when unset or empty. Objects of
        templates and accesses carry no values: all are ``None``.
        """
        return self._repo._attributes(self._kind, self._definition, self.handle)

    def attribute_types(self) -> dict[str, str]:
        """The type keyword of each attribute, by name."""
        return self._repo._attribute_types(self._kind, self._definition, self.handle)

    def allocate(self, kind: str, count: Optional[int] = None) -> Any:
        """Adds an object of ``kind`` under this one and gives it; instance objects only.
        With ``count``, adds that many in one call and gives them in order, as a
        :class:`ObjectList`."""
        return self._repo._allocate(self._kind, self._definition, kind, self, count)

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Object) and self.handle == other.handle \
            and self._kind == other._kind and self._repo is other._repo

    def __hash__(self) -> int:
        return hash((self.handle, self._kind))

    def __repr__(self) -> str:
        try:
            name = self.name
        except Exception:  # a deleted instance's object still prints
            name = "?"
        return f"<Object {name} of {_KIND_WORDS[self._kind]} {self.definition!r}>"


_KIND_WORDS = {TEMPLATE: "template", ACCESS: "access", INSTANCE: "instance"}


class ObjectList(Sequence[Object]):
    """Objects of one instance, kept as their handles, each :class:`Object` made as it is
    asked for; what ``allocate(kind, count=n)`` gives. Equal to a list of the same objects."""

    __slots__ = ("_repo", "_definition", "_handles")

    def __init__(self, repo: Repository, definition: bytes, handles: np.ndarray) -> None:
        self._repo = repo
        self._definition = definition
        self._handles = handles

    def _object(self, handle: int) -> Object:
        return Object(self._repo, INSTANCE, self._definition, handle)

    def __len__(self) -> int:
        return len(self._handles)

    @overload
    def __getitem__(self, index: int) -> Object: ...

    @overload
    def __getitem__(self, index: slice) -> list[Object]: ...

    def __getitem__(self, index: Any) -> Any:
        if isinstance(index, slice):
            return [self._object(handle) for handle in self._handles[index].tolist()]
        return self._object(int(self._handles[operator.index(index)]))

    def __iter__(self) -> Iterator[Object]:
        return map(self._object, self._handles.tolist())

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, (list, tuple, ObjectList)) or len(other) != len(self):
            return False
        return all(a == b for a, b in zip(self, other))

    __hash__ = None  # type: ignore[assignment]

    def __repr__(self) -> str:
        name = self._definition.decode("utf-8", "surrogateescape")
        return f"<{len(self)} objects of instance {name!r}>"


class Definition:
    """A template, access or instance, named as it was defined."""

    kind: ClassVar[int]
    __slots__ = ("_repo", "_name")

    def __init__(self, repo: Repository, name: bytes) -> None:
        self._repo = repo
        self._name = name

    @property
    def name(self) -> str:
        return self._name.decode("utf-8", "surrogateescape")

    def _described(self) -> tuple[Optional[int], bytes, bytes]:
        found = self._repo._definition(self.kind, self._name)
        if found is None:
            raise NotFound("rp_definition", 2,
                           explanation=f"no {type(self).__name__.lower()} {self.name!r}")
        return found

    @property
    def root(self) -> Optional[Object]:
        """The root object; ``None`` for a definition without one."""
        handle = self._described()[0]
        return Object(self._repo, self.kind, self._name, handle) if handle else None

    @property
    def template(self) -> Optional[str]:
        """The name of the template it is bound to; ``None`` for a template."""
        template = self._described()[2]
        return template.decode("utf-8", "surrogateescape") if template else None

    def __eq__(self, other: object) -> bool:
        return type(other) is type(self) and other._repo is self._repo \
            and other._name.lower() == self._name.lower()

    def __hash__(self) -> int:
        return hash((self.kind, self._name.lower()))

    def __repr__(self) -> str:
        return f"<{type(self).__name__} {self.name!r}>"

    def _repr_html_(self) -> str:
        root = self.root
        heading = (f"<b>{type(self).__name__}</b> {html.escape(self.name)}")
        body = _object_html(root, self.kind == INSTANCE, 0) if root else ""
        return f'<div class="reposit">{heading}{body}</div>'


class Template(Definition):
    """A template: the shape of accesses and instances."""
    kind = TEMPLATE
    __slots__ = ()


class Access(Definition):
    """An access: the part of a template that a transfer moves, in its order."""
    kind = ACCESS
    __slots__ = ()


class Instance(Definition):
    """An instance: data of a template's shape."""
    kind = INSTANCE
    __slots__ = ()


# ---- The tree in a notebook: as the view shows it -----------------------------------------

def _value_html(value: Value) -> str:
    if value is None:
        return "Missing"
    if isinstance(value, str):
        return html.escape(f'"{value}"')
    if isinstance(value, float):
        return f"{value:.4e}"
    if isinstance(value, np.ndarray):
        if value.dtype.kind == "f":
            return "[" + ", ".join(f"{v:.4e}" for v in value) + "]"
        return "[" + ", ".join(str(v) for v in value) + "]"
    return str(value)


def _object_html(obj: Object, with_values: bool, position: int) -> str:
    """One object as a folding block: its name and figures, its attributes, its children,
    each child numbered within its kind as the view numbers it."""
    attributes = obj.attributes
    types = obj.attribute_types()
    children = obj.children
    label = html.escape(obj.name) + (f"[{position}]" if position else "")
    figures = f"{len(attributes)} attributes"
    if children:
        figures += f", {len(children)} child" + ("ren" if len(children) > 1 else "")
    rows = "".join(
        f"<tr><td>{types[name]}</td><td>{html.escape(name)}</td>"
        + (f"<td>{_value_html(value)}</td>" if with_values else "") + "</tr>"
        for name, value in attributes.items())
    seen: dict[str, int] = {}
    inner = []
    for child in children:
        kind = child.name.lower()
        seen[kind] = seen.get(kind, 0) + 1
        inner.append(_object_html(child, with_values, seen[kind]))
    return (f'<details open style="margin-left:1em"><summary>{label} '
            f'<small>{figures}</small></summary>'
            f'<table style="font-family:monospace">{rows}</table>{"".join(inner)}</details>')
