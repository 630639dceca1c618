#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Reads the output of `reposit json` with Python's own json module, as a script would.

usage: check_json.py REPOSIT EXAMPLE.dump HOSTILE.dump
Where jq is installed, it reads the JSON as well."""
import json
import shutil
import subprocess
import sys

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def json_of(reposit, dump):
    out = subprocess.run([reposit, "json", dump], check=True, capture_output=True).stdout
    return json.loads(out.decode("utf-8"))  # JSON is UTF-8; a stray byte fails here


def objects(node):
    """Every object of a tree, without recursion."""
    stack = [node]
    while stack:
        node = stack.pop()
        yield node
        stack.extend(reversed(node["children"]))


def main(reposit, example, hostile):
    doc = json_of(reposit, example)
    check(doc["format"] == "reposit dump" and doc["version"] == 1, "format and version")
    check([d["kind"] for d in doc["definitions"]] ==
          ["Template", "Access", "Access", "Access", "Instance", "Instance"], "kinds")
    check(doc["total"] == 3715, "total")
    v2 = doc["definitions"][5]["root"]
    attributes = {a["name"]: a for a in v2["attributes"]}
    check(attributes["name"] == {"name": "name", "type": "String", "value": "V2 demo"}, "String")
    check(attributes["torque_curve"]["value"] == [180.0, 240.0, 210.0], "Realarray")
    cylinder = [c for c in v2["children"] if c["name"] == "Cylinder" and c["position"] == 2][0]
    bore = [a for a in cylinder["attributes"] if a["name"] == "bore"][0]
    check(bore["value"] == 0.0862, "Real")
    reference = doc["definitions"][4]["root"]["attributes"]
    check({"name": "cylinders", "type": "Integer", "value": None, "state": "Missing"} in reference
          and {"name": "name", "type": "String", "value": None, "state": "NULL"} in reference,
          "Missing and NULL")

    doc = json_of(reposit, hostile)
    check(doc["text_encoding"] == "Latin-1", "Latin-1 for bytes that are not UTF-8")
    raw = lambda text: text.encode("latin-1")
    names = {raw(d["name"]) for d in doc["definitions"]}
    for d in doc["definitions"]:
        for o in objects(d["root"]):
            names.add(raw(o["name"]))
            names.update(raw(a["name"]) for a in o["attributes"])
    for expected in [b"<img/src=x/onerror=alert(1)>", b"<img src=x onerror=alert(1)>",
                     b"<b>Root</b>", b'"quoted"&amp;', b"back\\slash",
                     b"ctl\x01\x1b[31m\rname", b"high\xff\xfe\xe9",
                     b"</script><script>alert(2)</script>"]:
        check(expected in names, "name %r" % expected)
    value = doc["definitions"][2]["root"]["attributes"][0]["value"]
    check(raw(value) == b'</script><script>alert(3)</script> "q" \\ \x01\n\xe2\x80\xa8\xff',
          "String bytes")
    jq = shutil.which("jq")
    if jq:  # where it is installed, jq reads it too
        out = subprocess.run([reposit, "json", hostile], check=True, capture_output=True).stdout
        name = subprocess.run([jq, "-r", ".definitions[2].name"], input=out, check=True,
                              capture_output=True).stdout
        check(name == b"<img src=x onerror=alert(1)>\n", "jq reads the JSON: %r" % name)
    for failure in failures:
        print("check_json: wrong:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
