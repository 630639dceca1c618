# SPDX-License-Identifier: Apache-2.0
"""reposit: the reposit_int repository from Python, over the library's C entry points.

    import reposit

    with reposit.Repository("run.messages") as repo:
        repo.read("engine.def")
        v2 = repo.new("V2", "Engine")
        cylinder = v2.root.allocate("Cylinder")
        repo.put("V2", "Geometry", reals=[1.6e-3, 0.0862, 0.0938])
        print(repo.get("V2", "Geometry").reals, cylinder.attributes)
"""

from ._errors import STATUS_NO_MEMORY, Error, NotFound, OutOfMemory, RepositWarning
from ._library import LIBRARY_VARIABLE, library_path
from ._objects import (MISSING_INT, MISSING_REAL, TYPE_NAMES, Access, Definition, Instance,
                       Object, ObjectList, Template)
from ._repository import Data, Repository, Sizes
from ._version import __version__

for _public in (Error, NotFound, OutOfMemory, RepositWarning, Repository, Data, Sizes, Object,
                ObjectList, Definition, Template, Access, Instance):
    _public.__module__ = __name__
del _public

__all__ = [
    "Access", "Data", "Definition", "Error", "Instance", "LIBRARY_VARIABLE", "MISSING_INT",
    "MISSING_REAL", "NotFound", "Object", "ObjectList", "OutOfMemory", "Repository",
    "RepositWarning", "STATUS_NO_MEMORY", "Sizes", "TYPE_NAMES", "Template", "__version__",
    "library_path",
]
