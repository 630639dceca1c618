#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""The page of `reposit view` in a real browser: headless Chromium, driven over its DevTools
pipe, with the network out of reach. One case a run: the example (opening, memory in units,
search by name, path and value, keys; the screenshot the README shows), hostile names shown
as text, 10^5 objects (subtree memory, a deep result, paged results and attributes), a tree
of 10^4 levels and 10^6 definitions.

usage: view_browser_test.py REPOSIT WORKDIR CASE [DUMP]"""
import base64
import fcntl
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

FLAGS = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync", "--remote-debugging-pipe",
         "--proxy-server=127.0.0.1:9", "--window-size=1000,900", "about:blank"]


def high_pipe():
    """A pipe whose ends lie above 4, so that placing the browser's ends at 3 and 4 in the
    child overwrites neither."""
    ends = []
    for fd in os.pipe():
        ends.append(fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10))
        os.close(fd)
    return ends


class Browser:
    """Chromium with the DevTools protocol on file descriptors 3 (commands) and 4 (replies)."""

    def __init__(self, executable, profile):
        commands_read, self.commands = high_pipe()
        self.replies, replies_write = high_pipe()

        def wire_pipes():
            os.dup2(commands_read, 3)
            os.dup2(replies_write, 4)

        flags = FLAGS + ["--user-data-dir=" + profile]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.process = subprocess.Popen(offline_prefix() + [executable] + flags,
                                        pass_fds=(3, 4),
                                        preexec_fn=wire_pipes, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(commands_read)
        os.close(replies_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def call(self, method, session=True, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.commands, json.dumps(message).encode() + b"\0")
        while True:
            reply = self.receive()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply["result"]
            self.events.append(reply)

    def receive(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.replies, 1 << 16)
            if not chunk:
                raise RuntimeError("the browser went away")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def wait_for(self, method):
        while True:
            for event in self.events:
                if event.get("method") == method:
                    self.events.remove(event)
                    return event
            self.events.append(self.receive())

    def open_page(self, path):
        target = self.call("Target.createTarget", session=False, url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", session=False, targetId=target,
                                 flatten=True)["sessionId"]
        for domain in ("Page", "Runtime", "Network"):
            self.call(domain + ".enable")
        self.call("Emulation.setDeviceMetricsOverride", width=1000, height=900,
                  deviceScaleFactor=1, mobile=False)
        self.events = []
        self.call("Page.navigate", url="file://" + os.path.abspath(path))
        self.wait_for("Page.loadEventFired")

    def js(self, expression):
        """The value of an expression, awaited when it is a promise."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def requests(self):
        return [e["params"]["request"]["url"] for e in self.events
                if e.get("method") == "Network.requestWillBeSent"]

    def dialogs(self):
        return [e for e in self.events if e.get("method") == "Page.javascriptDialogOpening"]

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except RuntimeError:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def offline_prefix():
    """Runs the browser without a network where a new network namespace can be had."""
    unshare = shutil.which("unshare")
    if unshare and subprocess.run([unshare, "-n", "true"], stderr=subprocess.DEVNULL).returncode == 0:
        return [unshare, "-n"]
    return []


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


SETTLE = "new Promise(done => setTimeout(done, 100))"
SUMMARIES = "Array.from(document.querySelectorAll('%s')).map(s => s.textContent)"
FOUND = "Array.from(document.querySelectorAll('.found')).map(e => e.innerText)"
# Whether every <details> above the marked result is open.
FOUND_OPEN = ("(() => { let e = document.querySelector('.found'); if (!e) return false; "
              "for (; e; e = e.parentElement) if (e.tagName === 'DETAILS' && !e.open) return false; "
              "return true; })()")
# How deep <details> elements nest at most in the page.
NESTING = ("Math.max(0, ...Array.from(document.querySelectorAll('details'), d => { let n = 0; "
           "for (let e = d; e; e = e.parentElement.closest('details')) ++n; return n; }))")


def click(browser, selector, index):
    browser.js("document.querySelectorAll(%s)[%d].click()" % (json.dumps(selector), index))
    browser.js(SETTLE)


def press(browser, key, code=None, virtual=0, text=None):
    for kind in ("keyDown", "keyUp"):
        event = {"type": kind, "key": key, "code": code or key, "windowsVirtualKeyCode": virtual}
        if text and kind == "keyDown":
            event["text"] = text
        browser.call("Input.dispatchKeyEvent", **event)
    browser.js(SETTLE)


def search(browser, query):
    """Types the query after "/" and presses Enter, as a user would; the results shown."""
    browser.js("document.activeElement && document.activeElement.blur()")
    press(browser, "/", "Slash", 191, "/")
    check(browser.js("document.activeElement.id") == "query", "/ moves to the search box")
    browser.js("document.getElementById('query').value = ''")
    browser.call("Input.insertText", text=query)
    press(browser, "Enter", "Enter", 13, "\r")
    return browser.js(SUMMARIES % "#results button")


def found_text(browser):
    return browser.js("document.getElementById('found').textContent")


def test_example(browser, page, workdir):
    browser.open_page(page)
    definitions = browser.js(SUMMARIES % "#definitions > details > summary")
    check(len(definitions) == 6 and definitions[0].startswith("Template Engine") and
          definitions[5].startswith("Instance V2"), "definitions listed: %r" % definitions)
    check(browser.js("document.querySelectorAll('details.object').length") == 0,
          "objects are built only when opened")
    memory = browser.js("(() => { const m = document.querySelectorAll('#definitions > details > summary > .memory')[5];"
                        " return [m.textContent, m.title]; })()")
    check(memory == ["1.41 kB", "1,405 bytes"], "a definition's memory in units, exact on hover: %r" % memory)

    click(browser, "#definitions > details > summary", 5)  # Instance V2
    root = "#definitions > details:nth-child(6) .focus > details"
    click(browser, root + " > summary", 0)  # Engine
    children = browser.js(SUMMARIES % (root + " > div > .children > details > summary > .name"))
    check(children == ["Cylinder[1]", "Cylinder[2]", "FuelSystem[1]"],
          "opening Engine shows its children: %r" % children)
    rows = browser.js("Array.from(document.querySelectorAll('%s > div > table tr')).map(r => r.innerText)" % root)
    check(any(r.split("\t") == ["String", "name", '"V2 demo"'] for r in rows),
          "Engine's attributes with values: %r" % rows)
    own = browser.js("Array.from(document.querySelectorAll('%s > summary .memory > span'), s => s.title)" % root)
    check(len(own) == 2 and own[1] == "1,358 bytes",
          "Engine's memory and its subtree's, which is V2's less its header (47): %r" % own)

    results = search(browser, "bore")
    check(found_text(browser) == "5 matches" and
          results[-1] == "Instance V2/Engine/Cylinder[2]/bore = 8.6200e-02",
          "search for bore, instance values shown: %r" % results)
    # Down from the box into the results, down again, Enter: the second result.
    browser.js("document.getElementById('query').focus()")
    press(browser, "ArrowDown", "ArrowDown", 40)
    press(browser, "ArrowDown", "ArrowDown", 40)
    check(browser.js("document.activeElement.textContent") == results[1], "arrows move through the results")
    press(browser, "Enter", "Enter", 13, "\r")
    where = browser.js("document.querySelector('.found').closest('details.definition').firstChild.textContent")
    check(browser.js(FOUND) == ["Real\tbore"] and where.startswith("Access Geometry"),
          "Enter on a result reveals it: %r in %r" % (browser.js(FOUND), where))
    # The keys go on in the tree, at the result's object: up, left to close, right to open,
    # down, left to close, left to go up.
    focused = ("(e => [e.querySelector('.name') ? e.querySelector('.name').textContent : e.outerHTML.slice(0, 80),"
               " e.parentElement.open])(document.activeElement)")
    for key, virtual, expected in (("ArrowUp", 38, ["Engine", True]), ("ArrowLeft", 37, ["Engine", False]),
                                   ("ArrowRight", 39, ["Engine", True]), ("ArrowDown", 40, ["Cylinder[1]", True]),
                                   ("ArrowLeft", 37, ["Cylinder[1]", False]), ("ArrowLeft", 37, ["Engine", True])):
        press(browser, key, key, virtual)
        check(browser.js(focused) == expected, "%s: %r" % (key, browser.js(focused)))
    click(browser, "#results button", 4)
    check(browser.js(FOUND) == ["Real\tbore\t8.6200e-02"], "the result revealed: %r" % browser.js(FOUND))
    check(browser.js(FOUND_OPEN), "every object above the result is open")

    for query, expected in (("Cylinder[2]/bore", ["Instance V2/Engine/Cylinder[2]/bore = 8.6200e-02"]),
                            ("instance v2/engine/NAME", ["Instance V2/Engine/name = \"V2 demo\""]),
                            ("v2 demo", ["Instance V2/Engine/name = \"V2 demo\""]),
                            ("0.086", ["Instance V2/Engine/Cylinder[1]/bore = 8.6000e-02"])):
        results = search(browser, query)
        check(results == expected, "search for %r: %r" % (query, results))
    browser.js("window.scrollTo(0, 0)")
    search(browser, "bore")
    browser.js("document.querySelectorAll('#results button')[4].click()")
    browser.js("window.scrollTo(0, 0)")
    shot = browser.call("Page.captureScreenshot", format="png",
                        clip={"x": 0, "y": 0, "width": 1000, "height": 900, "scale": 0.8})["data"]
    with open(os.path.join(workdir, "view.png"), "wb") as out:
        out.write(base64.b64decode(shot))
    check_offline(browser, page)


def test_hostile(browser, page, workdir):
    browser.open_page(page)
    browser.js("(async () => { for (let i = 0; i < 8; ++i) {"
               " document.querySelectorAll('details:not([open]) > summary').forEach(s => s.click());"
               " await new Promise(done => setTimeout(done, 30)); } })()")
    text = browser.js("document.body.innerText")
    for shown in ["<img src=x onerror=alert(1)>", "<img/src=x/onerror=alert(1)>", "<b>Root</b>",
                  '"quoted"&amp;', "back\\slash", "ctl\\x01\\x1b[31m\\x0dname",
                  "</script><script>alert(2)</script>",
                  '"</script><script>alert(3)</script> "q" \\ \\x01\\x0a']:
        check(shown in text, "shown as text: %r" % shown)
    search(browser, "<img")
    check(browser.js("document.querySelectorAll('img, b, iframe, object, embed').length") == 0,
          "no element comes from a name")
    check(browser.js("document.scripts.length") == 2, "no script comes from a name")
    check(not browser.dialogs(), "no script from the dump ran")
    check_offline(browser, page)


def write_lines(path, lines):
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def large_definitions(path):
    """10^5 objects in one instance: 1000 engines of 99 cylinders, and a template with 500
    attributes in one object."""
    template = ["Template Plant", "Object Plant", "Integer count", "Object Engine", "String label",
                "Object Cylinder", "Real bore", "EndObject", "EndObject", "EndObject", "EndTemplate"]
    instance = ["Instance Big", "Object Plant", "Integer count"]
    for _ in range(1000):
        instance += ["Object Engine", "String label"]
        instance += ["Object Cylinder", "Real bore", "EndObject"] * 99
        instance.append("EndObject")
    instance += ["EndObject", "EndInstance"]
    wide = ["Template Wide", "Object Wide"] + ["Integer a%d" % i for i in range(500)] + [
        "EndObject", "EndTemplate"]
    write_lines(path, template + wide + instance)


def test_large(browser, page, workdir):
    browser.open_page(page)
    loaded = browser.js("performance.now()")
    print("view_browser_test: 100,001 objects shown after %.0f ms (not a test)" % loaded)
    widths = browser.js("Array.from(document.querySelectorAll('#bars .bar'), b => b.getBoundingClientRect().width"
                        " / b.parentElement.getBoundingClientRect().width)")
    check(len(widths) == 3 and min(widths) > 0.2 and max(widths) == 1,
          "bars of 300 B and 8.8 MB both visible: %r" % widths)
    # 100,001 objects of 48 bytes with one attribute of 40: the root's subtree.
    click(browser, "#definitions > details > summary", 2)
    subtree = browser.js("(() => { const s = document.querySelector('#definitions > details:nth-child(3) .focus > details"
                         " > summary .subtree'); return [s.textContent, s.title]; })()")
    check(subtree == ["8.80 MB", "8,800,088 bytes"], "the root's subtree memory: %r" % subtree)

    results = search(browser, "Engine[1000]/Cylinder[99]/bore")
    check(results == ["Instance Big/Plant/Engine[1000]/Cylinder[99]/bore = Missing"],
          "path search: %r" % results)
    check(browser.js(FOUND) == ["Real\tbore\tMissing"] and browser.js(FOUND_OPEN),
          "the deep result revealed: %r" % browser.js(FOUND))
    side = browser.js("document.getElementById('query').getBoundingClientRect().top")
    check(browser.js("window.scrollY") > 0 and 0 <= side < 100, "the search box stays in view: %r" % side)
    check(browser.js("document.querySelectorAll('details.object').length") < 1000,
          "only pages of children are built")

    results = search(browser, "bore")
    check(found_text(browser) == "99,001 matches" and len(results) == 100,
          "every match counted, one page listed: %s" % found_text(browser))
    for _ in range(990):
        if browser.js("(() => { const b = document.querySelector('#result-list .pager button:last-child');"
                      " if (b.disabled) return false; b.click(); return true; })()") is False:
            break
    last = browser.js(SUMMARIES % "#results button")
    check(last and last[-1] == "Instance Big/Plant/Engine[1000]/Cylinder[99]/bore = Missing",
          "the last page holds the last match: %r" % last[-1:])

    search(browser, "a499")
    check(browser.js(FOUND) == ["Integer\ta499"], "the last of 500 attributes revealed")
    check(browser.js("document.querySelector('.found').closest('tbody').rows.length") == 100,
          "attributes paged: %r" % browser.js("document.querySelector('.found').closest('tbody').rows.length"))


def deep_definitions(path):
    """A template of 10^4 nested objects; the deepest has the attribute leaf."""
    depth = 10000
    write_lines(path, ["Template Deep"] + ["Object L%d" % i for i in range(depth)] +
                ["Integer leaf"] + ["EndObject"] * depth + ["EndTemplate"])


def test_deep(browser, page, workdir):
    browser.open_page(page)
    results = search(browser, "leaf")
    check(len(results) == 1 and results[0].startswith("Template Deep/L0/L1[1]/\u2026 9,993 levels") and
          results[0].endswith("/L9999[1]/leaf"), "the deepest attribute found: %r" % results)
    check(browser.js(FOUND) == ["Integer\tleaf"] and browser.js(FOUND_OPEN), "and revealed")
    nesting = browser.js(NESTING)
    check(nesting < 40, "a few levels nest, not 10^4: %r" % nesting)
    crumbs = browser.js("document.querySelector('.crumbs').innerText")
    check("L0" in crumbs and "levels" in crumbs and "L9991" in crumbs, "the path above as links: %r" % crumbs)
    browser.js("Array.from(document.querySelectorAll('.crumbs button')).find(b => b.textContent.includes('levels')).click()")
    check(browser.js("document.querySelectorAll('.crumbs button').length") == 9992,
          "every level above reachable, in one flat line")
    browser.js("document.querySelectorAll('.crumbs button')[5000].click()")
    browser.js(SETTLE)
    check(browser.js("document.querySelector('.focus > details > summary .name').textContent") == "L5000[1]",
          "a link shows the tree from there")
    # Opened by hand, level after level: the shown root moves down before the page nests deep.
    for _ in range(60):
        browser.js("(() => { const open = document.querySelectorAll('.focus details[open]');"
                   " const last = open[open.length - 1] || document.querySelector('.focus > details');"
                   " const next = last.open ? last.querySelector(':scope > div > .children > details') : last;"
                   " next.querySelector(':scope > summary').click(); })()")
    browser.js(SETTLE)
    deepest = browser.js("(() => { const open = document.querySelectorAll('.focus details[open]');"
                         " return open[open.length - 1].querySelector(':scope > summary .name').textContent; })()")
    check(deepest == "L5059[1]" and browser.js(NESTING) < 40,
          "60 levels opened by hand, nesting %r: %r" % (browser.js(NESTING), deepest))


def many_definitions(path):
    """10^6 definitions, each a template with a root, as the dump holds them."""
    count = 1000000
    with open(path, "w") as out:
        total = 0
        for i in range(count):
            name = "T%d" % i
            memory = len(name) + 37 + len(name) + 1 + 49
            total += memory
            out.write("\nTemplate %s\n Object R%s\n EndObject\nEndTemplate\n\nMemory used for Template \"%s\" = %d\n"
                      % (name, name[1:], name, memory))
        out.write("\nTotal repository memory = %d\n" % total)


def test_many(browser, page, workdir):
    browser.open_page(page)
    shown = browser.js("document.querySelectorAll('#definitions > details').length")
    pager = browser.js("document.querySelector('#tree .pager span').textContent")
    check(shown == 200 and pager == "1\u2013200 of 1,000,000", "a page of definitions: %r %r" % (shown, pager))
    results = search(browser, "Template T999999/R999999")
    check(results == ["Template T999999/R999999"] and browser.js(FOUND_OPEN),
          "the last definition's root found and revealed: %r" % results)


CASES = {
    "example": (test_example, None),
    "hostile": (test_hostile, None),
    "large": (test_large, large_definitions),
    "deep": (test_deep, deep_definitions),
    "many": (test_many, many_definitions),
}


def check_offline(browser, page):
    own = "file://" + os.path.abspath(page)
    others = [url for url in browser.requests() if url != own]
    check(not others, "requests beyond the page: %r" % others)


def main(reposit, workdir, case, dump=None):
    executable = shutil.which("chromium") or shutil.which("chromium-headless-shell")
    if not executable:
        print("view_browser_test: chromium is not installed; install Debian's chromium "
              "(.ci/run does) to test the HTML view")
        return 1
    run, make_input = CASES[case]
    page = os.path.join(workdir, case + ".html")
    if make_input:
        dump = os.path.join(workdir, case + ".input")
        make_input(dump)
    # From the input's folder, so that the page (and the screenshot) names the file alone.
    subprocess.run([reposit, "view", os.path.basename(dump), "-o", os.path.abspath(page)],
                   cwd=os.path.dirname(os.path.abspath(dump)), check=True)
    with open(page, encoding="utf-8") as text:
        check(not re.findall(r"https?:", text.read()), "%s refers to the network" % page)
    with tempfile.TemporaryDirectory() as profile:
        browser = Browser(executable, profile)
        try:
            run(browser, page, workdir)
        finally:
            browser.close()
    for failure in failures:
        print("view_browser_test: wrong:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
