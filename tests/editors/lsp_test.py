# SPDX-License-Identifier: Apache-2.0
"""reposit lsp driven by a plain client over pipes, one case per run:
    lsp_test.py REPOSIT MESSAGES_MD CASE
"""
import json
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import tempfile

from lsp_client import Client, framed

HERE = pathlib.Path(__file__).resolve().parent
FIXTURES = HERE / "fixtures"
LONG = FIXTURES / "long.def"
TREE = FIXTURES / "model" / "tree.def"
USES = FIXTURES / "model" / "uses.def"


# A client that shows related information and Markdown, as VS Code does.
RICH = {"textDocument": {"publishDiagnostics": {"relatedInformation": True},
                         "hover": {"contentFormat": ["markdown", "plaintext"]}}}


def started(program, capabilities=None, **popen):
    client = Client(program, **popen)
    reply = client.request("initialize", {"processId": None, "rootUri": None,
                                          "capabilities": capabilities or {}})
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
    client, _ = started(program, RICH)
    uri = open_document(client, LONG)
    errors = [d for d in client.diagnostics(uri) if d["severity"] == 1]
    # The fault on line 4 stays on line 4 (3 from 0), after a first line longer than a piece.
    intger = [d for d in errors if "Intger" in d["message"]]
    assert len(intger) == 1 and intger[0]["range"]["start"] == {"line": 3, "character": 4}, errors
    assert intger[0]["code"] == "rp_read.11"
    assert intger[0]["relatedInformation"][0]["message"] == 'did you mean "Integer"?'
    # The link goes to the message's own heading on the messages page, the source tree's for
    # the program of a build tree.
    page, anchor = intger[0]["codeDescription"]["href"].split("#")
    assert page == pathlib.Path(messages_md).resolve().as_uri(), page
    headings = [re.sub(r"[^a-z0-9 -]", "", h.lower()).replace(" ", "-")
                for h in re.findall(r"^### (.*)$", pathlib.Path(messages_md).read_text(), re.M)]
    assert anchor in headings, anchor
    assert client.close() == 0


def case_notes_in_the_message_without_related_information(program, _):
    # A client that does not declare related information (Emacs, Neovim 0.7) reads the notes
    # in the message, with the place of a note on another line.
    client, _ = started(program)
    text = "Template Pump\n  Object Pump\n    Intger x\n  EndObject\nEndTemplate\n" \
           "Template Pump\nEndTemplate\n"
    uri = open_document(client, FIXTURES / "unsaved.def", text)
    messages = {d["code"]: d for d in client.diagnostics(uri)}
    assert messages["rp_read.11"]["message"] == (
        'Unknown class token "Intger". This line will be ignored.\ndid you mean "Integer"?'), messages
    assert "\nline 1: " in messages["rp_read.19"]["message"], messages
    assert all("relatedInformation" not in d for d in messages.values())
    assert client.close() == 0


def case_message_link_at_any_prefix(program, messages_md):
    # The program copied under a prefix of its own links to that prefix's page; with no page
    # beside it, the diagnostics carry no link.
    docs = pathlib.Path(os.environ["RP_DOCS_FROM_PROGRAM"])
    with tempfile.TemporaryDirectory() as folder:
        for prefix, page in (("installed", True), ("bare", False)):
            copy = pathlib.Path(folder) / prefix / "bin" / "reposit"
            copy.parent.mkdir(parents=True)
            shutil.copy2(program, copy)
            if page:
                (copy.parent / docs).mkdir(parents=True)
                shutil.copy(messages_md, copy.parent / docs / "messages.md")
            client, _ = started(str(copy))
            uri = open_document(client, LONG)
            intger = [d for d in client.diagnostics(uri) if "Intger" in d["message"]][0]
            if page:
                expected = (copy.parent / docs / "messages.md").resolve().as_uri()
                assert intger["codeDescription"]["href"].split("#")[0] == expected, intger
            else:
                assert "codeDescription" not in intger, intger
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
    client.diagnostics_until(uri, lambda found: [d["code"] for d in found] == ["rp_read.27"])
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
    client, _ = started(program, RICH)
    uri = open_document(client, USES)
    hover = client.request("textDocument/hover", at(uri, 3, 12))["result"]
    assert hover["contents"]["value"].startswith("**Real** `length`"), hover
    assert "`Root/Branch/length` in template `Tree`" in hover["contents"]["value"]
    # An access's object shows the template's definition of it.
    hover = client.request("textDocument/hover", at(uri, 2, 12))["result"]
    assert "Object** `Branch` of template `Tree`" in hover["contents"]["value"], hover
    assert "`Real length`" in hover["contents"]["value"]
    assert client.close() == 0


def case_hover_in_plain_text(program, _):
    client, _ = started(program, {"textDocument": {"hover": {"contentFormat": ["plaintext"]}}})
    uri = open_document(client, USES)
    hover = client.request("textDocument/hover", at(uri, 3, 12))["result"]["contents"]
    assert hover["kind"] == "plaintext", hover
    assert hover["value"].startswith("Real length\n\nRoot/Branch/length in template Tree"), hover
    hover = client.request("textDocument/hover", at(uri, 2, 12))["result"]["contents"]
    assert hover["value"].startswith("Object Branch of template Tree, Root/Branch, line 5"), hover
    assert "Attributes: Real length\n\nObjects: Leaf" in hover["value"], hover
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
    assert "Object Leaf" in labels and "EndObject" in labels and "Realarray" in labels
    assert "Template" not in labels and "EndAccess" not in labels
    # After the keyword, names only: Root's attributes here, not Branch's.
    text = USES.read_text().replace("  EndObject\nEndInstance", "    Integer \n  EndObject\nEndInstance")
    client.notify("textDocument/didChange", {"textDocument": {"uri": uri, "version": 2},
                                             "contentChanges": [{"text": text}]})
    client.diagnostics(uri)
    items = client.request("textDocument/completion", at(uri, 11, 12))["result"]
    assert [item["label"] for item in items] == ["count"], items
    assert client.close() == 0


def case_completion_by_context(program, _):
    # The keywords that may start each line: the headers at the top, Object before a root,
    # the types, Object and EndObject inside an object, the definition's end after its root.
    client, _ = started(program)
    text = "Template T\n\n  Object Root\n\n  EndObject\n\nEndTemplate\n\n" \
           "Instance I\n  Object Root\n  EndObject\n\nEndInstance\n"
    uri = open_document(client, FIXTURES / "unsaved.def", text)
    types = ["Integer", "Enum", "Real", "String", "Intarray", "Realarray"]
    cases = [(0, ["Template", "Access", "Instance"]),
             (1, ["Object"]),
             (3, types + ["Object", "EndObject"]),
             (5, ["EndTemplate"]),
             (7, ["Template", "Access", "Instance"]),
             (11, ["EndInstance"])]
    for line, expected in cases:
        items = client.request("textDocument/completion", at(uri, line, 0))["result"]
        keywords = [item["label"] for item in items if item["kind"] == 14]
        assert keywords == expected, (line, items)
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


def answered_still(client, before_initialize=False):
    """The server is up: a fresh request gets its answer."""
    reply = client.request("reposit/none", {})
    expected = -32002 if before_initialize else -32601
    assert reply["error"]["code"] == expected, reply


# Messages that are not what the protocol says, each as the bytes of a body, with the error
# code of the answer (None: a notification, skipped without an answer).
HOSTILE = [
    ('{"jsonrpc":"2.0","id":1,"method":5}', -32600),
    ('{"jsonrpc":"2.0","id":1,"method":null}', -32600),
    ('{"jsonrpc":"2.0","id":1,"method":[1]}', -32600),
    ('{"jsonrpc":"2.0","id":1,"method":{"a":1},"params":{}}', -32600),
    ('{"jsonrpc":"2.0","method":5}', None),
    ('{"jsonrpc":"2.0","method":null}', None),
    ('{"jsonrpc":"2.0","method":[1]}', None),
    ('{"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"}', -32600),
    ('{"jsonrpc":"2.0","id":[1],"method":"shutdown"}', -32600),
    ('{"jsonrpc":"2.0","id":true,"method":"shutdown"}', -32600),
    ('{"jsonrpc":"2.0","id":1.5,"method":"shutdown"}', -32600),
    ('[{"jsonrpc":"2.0","id":1,"method":"shutdown"}]', -32600),
    ('5', -32600),
    ('null', -32600),
    ('"text"', -32600),
    ('{"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":5}', -32602),
    ('{"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":'
     '{"uri":5},"position":{"line":0,"character":0}}}', -32602),
    ('{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":'
     '{"uri":"file:///x.def","text":5}}}', None),
    ('{"jsonrpc":"2.0","method":"textDocument/didChange","params":[]}', None),
    ('{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":'
     '{"uri":"file:///x.def","text":"Template X\\nEndTemplate\\n"}}}', None),
    ('{"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":'
     '{"uri":"file:///x.def"},"position":{"line":-1,"character":1e300}}}', -32602),
    ('{"jsonrpc":"2.0","id":1,"method":"textDocument/completion","params":{"textDocument":'
     '{"uri":"file:///x.def"},"position":{"line":4294967296,"character":0}}}', -32602),
    ('{"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{"textDocument":'
     '{"uri":"file:///x.def"},"position":{"line":99,"character":99}}}', "result"),
    ('{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}}', -32600),
    ("[" * 100000 + "]" * 100000, -32600),
    ('{"jsonrpc":"2.0","id":1,"method":"x"', -32700),
    ('\xff\xfe', -32700),
]


def case_hostile_messages(program, _):
    for before_initialize in (True, False):
        client = Client(program)
        if not before_initialize:
            started_reply = client.request("initialize", {"capabilities": {}})
            assert "result" in started_reply
        for body, expected in HOSTILE:
            if before_initialize and '"initialize"' in body:
                continue  # it would be the first, and answered
            if before_initialize and expected not in (None, -32700):
                # A request before initialize: any error (some are ill formed, some early).
                expected = "error"
            client.write(framed(body.encode("latin-1")))
            if expected is not None:
                reply = client.receive()
                while "method" in reply:  # diagnostics of the document opened above
                    reply = client.receive()
                if expected == "result":
                    assert "result" in reply, (body[:80], reply)
                elif expected == "error":
                    assert "error" in reply, (body[:80], reply)
                else:
                    assert reply["error"]["code"] == expected, (body[:80], reply)
            answered_still(client, before_initialize)
        assert client.close() == (1 if before_initialize else 0)


def model_folder(folder, listed):
    """A model's folder whose reposit.model lists `listed` (names or absolute paths) before
    the document, doc.def, a template with a misspelt type."""
    root = pathlib.Path(folder)
    (root / "reposit.model").write_text("% a hostile model\n" + "".join(
        str(name) + "\n" for name in listed) + "doc.def\n")
    document = root / "doc.def"
    document.write_text("Template T\n  Object T\n    Intger x\n  EndObject\nEndTemplate\n")
    return document


def refused(client, document, line, words):
    """The document is not checked and its model's list says why at `line`."""
    diagnostics = client.diagnostics(document.as_uri())
    assert len(diagnostics) == 1 and "not checked" in diagnostics[0]["message"], diagnostics
    assert words in diagnostics[0]["message"], diagnostics
    on_list = client.diagnostics((document.parent / "reposit.model").as_uri())
    assert [d["range"]["start"]["line"] for d in on_list] == [line], on_list
    assert words in on_list[0]["message"], on_list


def case_hostile_model_files(program, _):
    # Listed files that would block the reading, never end it or not fit in memory are
    # refused unread, with a diagnostic on the list's line and none taken for clean.
    def fifo(root):
        os.mkfifo(root / "pipe.def")
        return ["pipe.def"], "not a regular file"

    def device(root):
        return ["/dev/zero"], "not a regular file"

    def folder(root):
        (root / "sub.def").mkdir()
        return ["sub.def"], "not a regular file"

    def huge(root):
        with open(root / "huge.def", "wb") as f:
            f.truncate(65 << 20)
        return ["huge.def"], "larger than 64 MiB"

    def missing(root):
        return ["gone.def"], "does not exist"

    for make in (fifo, device, folder, huge, missing):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            listed, words = make(root)
            document = model_folder(root, listed)
            client, _ = started(program)
            open_document(client, document)
            refused(client, document, 1, words)
            answered_still(client)
            assert client.close() == 0, make.__name__
    # A list that is itself a FIFO.
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        document = model_folder(root, [])
        (root / "reposit.model").unlink()
        os.mkfifo(root / "reposit.model")
        client, _ = started(program)
        open_document(client, document)
        refused(client, document, 0, "not a regular file")
        assert client.close() == 0


def case_checker_that_cannot_start(program, _):
    # A model too long for the checker's command line, and a scratch folder that does not
    # exist: the document says it is not checked, never that it is clean.
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        names = ["f%05d_%s.def" % (i, "x" * 100) for i in range(30000)]
        for name in names:
            (root / name).write_text("% empty\n")
        document = model_folder(root, names)
        client, _ = started(program)
        open_document(client, document)
        diagnostics = client.diagnostics(document.as_uri())
        assert len(diagnostics) == 1, diagnostics
        assert "not checked: the checker could not be started" in diagnostics[0]["message"]
        assert client.close() == 0
    env = dict(os.environ, TMPDIR="/nonexistent/reposit-scratch")
    client, _ = started(program, env=env)
    uri = open_document(client, LONG)
    diagnostics = client.diagnostics(uri)
    assert len(diagnostics) == 1 and "not checked" in diagnostics[0]["message"], diagnostics
    assert client.close() == 0


def case_burst_of_changes(program, _):
    # 100 changes written at once start a few checks, each a process, and the diagnostics of
    # the last text arrive.
    client, _ = started(program)
    text = "Template Burst\n  Object Burst\n    Integer x\n  EndObject\nEndTemplate\n"
    uri = open_document(client, FIXTURES / "unsaved.def", text)
    assert client.diagnostics(uri) == []
    burst = b""
    for version in range(2, 102):
        changed = text.replace("Integer x", "Integer x%d\n    Intger y" % version)
        body = json.dumps({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
            "textDocument": {"uri": uri, "version": version},
            "contentChanges": [{"text": changed}]}}).encode()
        burst += framed(body)
    client.write(burst)
    checks, published = 0, []
    while not published or published[-1]["version"] != 101:
        message = client.receive()
        if message.get("method") == "window/logMessage" and "checking" in message["params"]["message"]:
            checks += 1
        if message.get("method") == "textDocument/publishDiagnostics":
            published.append(message["params"])
    assert 1 <= checks <= 5, checks  # at most a few, however the burst comes in
    assert len(published) <= checks, published
    last = published[-1]["diagnostics"]
    assert [d["range"]["start"]["line"] for d in last] == [3], last
    assert client.close() == 0


def case_scratch_removed_when_stopped(program, _):
    # The copies of unsaved texts go with the server on SIGTERM, SIGINT and SIGHUP; those of
    # a server that could not remove them (SIGKILL) go when the next one starts, once an hour
    # old, and those of a running process stay.
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, TMPDIR=tmp)
        scratch = lambda: sorted(p.name for p in pathlib.Path(tmp).glob("reposit-lsp-*"))
        for stop in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGKILL):
            client, _ = started(program, env=env)
            uri = open_document(client, LONG)
            client.diagnostics(uri)
            assert len(scratch()) == 1, scratch()
            client.process.send_signal(stop)
            code = client.process.wait(timeout=30)
            if stop != signal.SIGKILL:
                assert code == 128 + stop, (stop, code)
                assert scratch() == [], (stop, scratch())
        assert len(scratch()) == 1  # the killed one's
        dead = subprocess.Popen(["true"])
        dead.wait()
        pathlib.Path(tmp, "reposit-lsp-%d-1" % dead.pid).mkdir()
        running = pathlib.Path(tmp, "reposit-lsp-%d-2" % os.getpid())
        running.mkdir()
        hours_ago = os.path.getmtime(tmp) - 7200
        for name in scratch():
            os.utime(pathlib.Path(tmp, name), (hours_ago, hours_ago))
        # A young one may be of a server beside another set of process ids: it stays.
        young = pathlib.Path(tmp, "reposit-lsp-%d-3" % dead.pid)
        young.mkdir()
        client, _ = started(program, env=env)
        assert running.exists() and young.exists() and len(scratch()) == 3, scratch()
        assert client.close() == 0
        assert scratch() == sorted([running.name, young.name]), scratch()


def peak_kilobytes(client):
    """The server's peak resident memory, once it has ended."""
    _, _, usage = os.wait4(client.process.pid, 0)
    client.process.returncode = 0
    return usage.ru_maxrss


def case_framing_bounded(program, _):
    # A length announced without its body takes no memory before the bytes come.
    client, _ = started(program)
    client.write(b"Content-Length: 1073741824\r\n\r\n{}")
    client.process.stdin.close()
    assert peak_kilobytes(client) < 100_000
    # A header line without a line end is passed over in constant memory, and the message
    # after it is read.
    client, _ = started(program)
    chunk = b"X" * (1 << 20)
    for _ in range(200):
        client.write(chunk)
    client.write(b"\r\n")
    answered_still(client)
    client.request("shutdown", None)
    client.notify("exit", None)
    assert peak_kilobytes(client) < 100_000
    # A body announced longer than the bound is read past and refused.
    client, _ = started(program)
    client.write(b"Content-Length: 300000000\r\n\r\n")
    for _ in range(300):
        client.write(b" " * 1_000_000)
    assert client.receive()["error"]["code"] == -32600
    answered_still(client)
    assert client.close() == 0


def case_requests_after_shutdown_refused(program, _):
    client, _ = started(program)
    uri = open_document(client, LONG)
    client.diagnostics(uri)
    assert client.request("shutdown", None)["result"] is None
    for method, params in (("textDocument/hover", at(uri, 3, 4)), ("shutdown", None),
                           ("textDocument/documentSymbol", {"textDocument": {"uri": uri}})):
        reply = client.request(method, params)
        assert reply["error"]["code"] == -32600, reply
    client.notify("exit", None)
    assert client.process.wait(timeout=30) == 0


def case_exit_without_shutdown(program, _):
    client, _ = started(program)
    client.notify("exit", None)
    assert client.process.wait(timeout=30) == 1


if __name__ == "__main__":
    globals()["case_" + sys.argv[3]](sys.argv[1], sys.argv[2])
