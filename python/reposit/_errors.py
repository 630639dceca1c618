# SPDX-License-Identifier: Apache-2.0
"""The exceptions and the warning that the package raises."""

from __future__ import annotations

#: The status every entry point reports when the heap could not supply what it needed
#: (``RP_STATUS_NO_MEMORY``).
STATUS_NO_MEMORY = 9


class Error(Exception):
    """A call into the library failed.

    ``status`` is the status the entry point reported (``None`` for a failure the package
    found before calling, such as a closed repository) and ``status_name`` its name as the
    library gives it (``"RP_NEW_INSTANCE_EXISTS"``); ``messages`` the text the call wrote to
    the message file, which names the file or object concerned; ``operation`` the entry point.
    """

    def __init__(self, operation: str, status: int | None, messages: str = "",
                 explanation: str = "", status_name: str | None = None) -> None:
        self.operation = operation
        self.status = status
        self.status_name = status_name
        self.messages = messages
        self.explanation = explanation
        super().__init__(self._text())

    def _text(self) -> str:
        head = self.operation
        if self.status is not None:
            head += f": status {self.status}" + (f" {self.status_name}" if self.status_name
                                                  else "")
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
    """A definition file was read, but some of its lines were reported (status 2); or a
    ``put`` passed an array shorter or longer than the access takes."""
