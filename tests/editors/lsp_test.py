# SPDX-License-Identifier: Apache-2.0
"""reposit lsp driven by a plain client over pipes, one case per run:
    lsp_test.py REPOSIT MESSAGES_MD CASE
"""
import pathlib
import re
import shutil
import sys
import tempfile

from lsp_client import Client

HERE = pathlib.Path(__file__).resolve().parent
FIXTURES = HERE / "fixtures"
LONG = FIXTURES / "long.def"
TREE = FIXTURES / "model" / "tree.def"
USES = FIXTURES / "model" / "uses.def"


def started(program):
    client = Client(program)
    reply = client.request("initialize", {"processId": None, "rootUri": None, "capabilities": {}})
    client.notify("initialized", {})
    return client, reply["result"]["capabilities"]


def open_document(client, path, text=None):
    uri = path.as_uri()
    client.notify("textDocument/didOpen", {"textDocument": {
        "uri": uri, "languageId": "reposit", "version": 1,
        "text": path.read_text() if text is None else text}})
    return uri


def at(uri, line, character):
    return {"textDocument": {"uri": uri}, "position": {"line": line, "character": character}}


def case_capabilities(program, _):
    client, capabilities = started(program)
    assert capabilities["textDocumentSync"]["openClose"]
    assert capabilities["textDocumentSync"]["change"] == 1
    for provider in ("hoverProvider", "definitionProvider", "completionProvider",
                     "documentSymbolProvider", "foldingRangeProvider"):
        assert capabilities[provider], provider
    assert client.close() == 0


def case_diagnostics_at_the_editors_line(program, messages_md):
    client, _ = started(program)
    uri = open_document(client, LONG)
    errors = [d for d in client.diagnostics(uri) if d["severity"] == 1]
    # The fault on line 4 stays on line 4 (3 from 0), after a first line longer than a piece.
    intger = [d for d in errors if "Intger" in d["message"]]
    assert len(intger) == 1 and intger[0]["range"]["start"] == {"line": 3, "character": 4}, errors
    assert intger[0]["code"] == "rp_read.11"
    assert intger[0]["relatedInformation"][0]["message"] == 'did you mean "Integer"?'
    # The link goes to the message's own heading on the messages page.
    anchor = intger[0]["codeDescription"]["href"].split("#")[1]
    headings = [re.sub(r"[^a-z0-9 -]", "", h.lower()).replace(" ", "-")
                for h in re.findall(r"^### (.*)$", pathlib.Path(messages_md).read_text(), re.M)]
    assert anchor in headings, anchor
    assert client.close() == 0


def case_diagnostics_cleared_by_a_fix(program, _):
    client, _ = started(program)
    text = "Template Plain\n  Object Plain\n    Intger x\n  EndObject\nEndTemplate\n"
    uri = open_document(client, FIXTURES / "unsaved.def", text)
    assert len(client.diagnostics(uri)) == 1
    client.notify("textDocument/didChange", {
        "textDocument": {"uri": uri, "version": 2},
        "contentChanges": [{"text": text.replace("Intger", "Integer")}]})
    assert client.diagnostics(uri) == []
    assert client.close() == 0


def case_model_files_in_order(program, _):
    # uses.def alone has no template: reposit.model puts tree.def before it.
    client, _ = started(program)
    uri = open_document(client, USES)
    assert client.diagnostics(uri) == []
    # An unsaved change to the template reaches the access that is open beside it.
    tree = open_document(client, TREE)
    assert client.diagnostics(tree) == []
    client.notify("textDocument/didChange", {
        "textDocument": {"uri": tree, "version": 2},
        "contentChanges": [{"text": TREE.read_text().replace("Real length", "Real size")}]})
    assert client.diagnostics(tree) == []
    assert [d["code"] for d in client.diagnostics(uri)] == ["rp_read.27"]
    assert client.close() == 0


def case_model_file_changed_on_disk(program, _):
    # Without tree.def in the list, the access's root is the root of no template.
    with tempfile.TemporaryDirectory() as folder:
        model = pathlib.Path(shutil.copytree(FIXTURES / "model", pathlib.Path(folder) / "model"))
        client, _ = started(program)
        uri = open_document(client, model / "uses.def")
        assert client.diagnostics(uri) == []
        (model / "reposit.model").write_text("uses.def\n")
        client.notify("workspace/didChangeWatchedFiles", {"changes": [
            {"uri": (model / "reposit.model").as_uri(), "type": 2}]})
        assert [d["code"] for d in client.diagnostics(uri)] == ["rp_read.24", "rp_read.24"]
        assert client.close() == 0


def case_hover_shows_the_type(program, _):
    client, _ = started(program)
    uri = open_document(client, USES)
    hover = client.request("textDocument/hover", at(uri, 3, 12))["result"]
    assert hover["contents"]["value"].startswith("**Real** `length`"), hover
    assert "`Root/Branch/length` in template `Tree`" in hover["contents"]["value"]
    # An access's object shows the template's definition of it.
    hover = client.request("textDocument/hover", at(uri, 2, 12))["result"]
    assert "Object** `Branch` of template `Tree`" in hover["contents"]["value"], hover
    assert "`Real length`" in hover["contents"]["value"]
    assert client.close() == 0


def case_definition_on_the_template_line(program, _):
    client, _ = started(program)
    uri = open_document(client, USES)
    cases = [((3, 12), 5),    # the access's attribute: the template's attribute line
             ((2, 12), 4),    # the access's object: the template's object line
             ((10, 12), 3),   # the instance's attribute
             ((8, 10), 1)]    # the instance's header: the template's header
    for (line, character), expected in cases:
        target = client.request("textDocument/definition", at(uri, line, character))["result"]
        assert target["uri"] == TREE.as_uri(), target
        assert target["range"]["start"]["line"] == expected, (line, target)
    assert client.request("textDocument/definition", at(open_document(client, TREE), 5, 12))[
        "result"] is None
    assert client.close() == 0


def case_completion_inside_an_access(program, _):
    client, _ = started(program)
    uri = open_document(client, USES)
    # Where a line starts inside Branch: keywords, Branch's attribute and its child object.
    items = client.request("textDocument/completion", at(uri, 4, 0))["result"]
    labels = {item["label"]: item for item in items}
    assert labels["length"]["insertText"] == "Real length", labels
    assert "Object Leaf" in labels and "Template" in labels and "Realarray" in labels
    # After the keyword, names only: Root's attributes here, not Branch's.
    text = USES.read_text().replace("  EndObject\nEndInstance", "    Integer \n  EndObject\nEndInstance")
    client.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 2},
                                             "contentChanges": [{"text": text}]})
    client.diagnostics(uri)
    items = client.request("textDocument/completion", at(uri, 11, 12))["result"]
    assert [item["label"] for item in items] == ["count"], items
    assert client.close() == 0


def case_symbols_and_folds(program, _):
    client, _ = started(program)
    uri = open_document(client, USES)
    symbols = client.request("textDocument/documentSymbol", {"textDocument": {"uri": uri}})["result"]
    assert [(s["name"], s["detail"]) for s in symbols] == [
        ("LengthView", "Access of Tree"), ("Sample", "Instance of Tree")], symbols
    root = symbols[0]["children"][0]
    assert root["name"] == "Root" and root["children"][0]["name"] == "Branch"
    assert root["children"][0]["children"][0]["name"] == "length"
    tree = open_document(client, TREE)
    symbols = client.request("textDocument/documentSymbol", {"textDocument": {"uri": tree}})["result"]
    assert [s["name"] for s in symbols] == ["Tree"] and symbols[0]["kind"] == 5
    folds = client.request("textDocument/foldingRange", {"textDocument": {"uri": uri}})["result"]
    assert {"startLine": 0, "endLine": 6} in folds and {"startLine": 2, "endLine": 4} in folds
    assert client.close() == 0


def case_bad_messages_answered(program, _):
    client, _ = started(program)
    reply = client.request("textDocument/hover", {"textDocument": {}})
    assert reply["error"]["code"] == -32602, reply
    reply = client.request("workspace/symbol", {"query": ""})
    assert reply["error"]["code"] == -32601, reply
    # A notification of a method that answers requests gets no answer.
    client.notify("textDocument/documentSymbol", {"textDocument": {"uri": "file:///none.def"}})
    client.process.stdin.write(b"Content-Length: 5\r\n\r\n{oops")
    client.process.stdin.flush()
    assert client.receive()["error"]["code"] == -32700
    assert client.close() == 0


def case_exit_without_shutdown(program, _):
    client, _ = started(program)
    client.notify("exit", None)
    assert client.process.wait(timeout=30) == 1


if __name__ == "__main__":
    globals()["case_" + sys.argv[3]](sys.argv[1], sys.argv[2])
