# SPDX-License-Identifier: Apache-2.0
"""The exceptions and the warning that the package raises."""

from __future__ import annotations

#: The status every entry point reports when the heap could not supply what it needed.
STATUS_NO_MEMORY = 9


class Error(Exception):
    """A call into the library failed.

    ``status`` is the status the entry point reported (``None`` for a failure the package
    found before calling, such as a closed repository); ``messages`` the text the call wrote
    to the message file, which names the file or object concerned; ``operation`` the entry
    point.
    """

    def __init__(self, operation: str, status: int | None, messages: str = "",
                 explanation: str = "") -> None:
        self.operation = operation
        self.status = status
        self.messages = messages
        self.explanation = explanation
        super().__init__(self._text())

    def _text(self) -> str:
        head = f"{self.operation}: status {self.status}" if self.status is not None \
            else self.operation
        if self.explanation:
            head += f": {self.explanation}"
        if self.messages.strip():
            head += "\n" + self.messages.rstrip("\n")
        return head


class NotFound(Error, LookupError):
    """What the call names does not exist: an instance, template, access, object kind,
    definition file or an object whose instance was deleted."""


class OutOfMemory(Error, MemoryError):
    """Status 9: the library's heap could not supply what the call needed."""


class RepositWarning(UserWarning):
    """A definition file was read, but some of its lines were reported (status 2)."""
