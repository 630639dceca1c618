#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""The page of `reposit view` in a real browser: headless Chromium, driven over its DevTools
pipe, with the network out of reach. Opens definitions and objects, searches, checks that
hostile names show as text, and takes the screenshot the README shows.

usage: view_browser_test.py REPOSIT EXAMPLE.dump HOSTILE.dump WORKDIR"""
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


def click(browser, selector, index):
    browser.js("document.querySelectorAll(%s)[%d].click()" % (json.dumps(selector), index))
    browser.js(SETTLE)


def test_example(browser, page, screenshot):
    browser.open_page(page)
    definitions = browser.js(SUMMARIES % "#tree > details > summary")
    check(len(definitions) == 6 and definitions[0].startswith("Template Engine") and
          definitions[5].startswith("Instance V2"), "definitions listed: %r" % definitions)
    check(browser.js("document.querySelectorAll('details.object').length") == 0,
          "objects are built only when opened")

    click(browser, "#tree > details > summary", 5)  # Instance V2
    click(browser, "#tree > details:nth-child(6) details.object > summary", 0)  # Engine
    children = browser.js(SUMMARIES % "#tree > details:nth-child(6) > details > .children > details > summary > .name")
    check(children == ["Cylinder[1]", "Cylinder[2]", "FuelSystem[1]"],
          "opening Engine shows its children: %r" % children)
    rows = browser.js("Array.from(document.querySelectorAll('#tree > details:nth-child(6) > details > table tr'))"
                      ".map(r => r.innerText)")
    check(any(r.split("\t") == ["String", "name", '"V2 demo"'] for r in rows),
          "Engine's attributes with values: %r" % rows)

    browser.js("document.getElementById('query').focus()")
    browser.call("Input.insertText", text="bore")
    for kind in ("keyDown", "keyUp"):
        browser.call("Input.dispatchKeyEvent", type=kind, key="Enter", code="Enter",
                     windowsVirtualKeyCode=13)
    browser.js(SETTLE)
    results = browser.js(SUMMARIES % "#results button")
    check(browser.js("document.getElementById('found').textContent") == "5 matches" and
          results[-1] == "Instance V2/Engine/Cylinder[2]/bore", "search for bore: %r" % results)
    click(browser, "#results button", 4)
    found = browser.js("Array.from(document.querySelectorAll('.found')).map(e => e.innerText)")
    check(found == ["Real\tbore\t8.6200e-02"], "the result revealed: %r" % found)
    check(browser.js("(() => { let e = document.querySelector('.found'); "
                     "for (; e; e = e.parentElement) if (e.tagName === 'DETAILS' && !e.open) return false; "
                     "return true; })()"), "every object above the result is open")
    browser.js("window.scrollTo(0, 0)")
    shot = browser.call("Page.captureScreenshot", format="png",
                        clip={"x": 0, "y": 0, "width": 1000, "height": 900, "scale": 0.8})["data"]
    with open(screenshot, "wb") as out:
        out.write(base64.b64decode(shot))
    check_offline(browser, page)


def test_hostile(browser, page):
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
    check(browser.js("document.querySelectorAll('img, b, iframe, object, embed').length") == 0,
          "no element comes from a name")
    check(browser.js("document.scripts.length") == 2, "no script comes from a name")
    check(not browser.dialogs(), "no script from the dump ran")
    check_offline(browser, page)


def check_offline(browser, page):
    own = "file://" + os.path.abspath(page)
    others = [url for url in browser.requests() if url != own]
    check(not others, "requests beyond the page: %r" % others)


def main(reposit, example, hostile, workdir):
    executable = shutil.which("chromium") or shutil.which("chromium-headless-shell")
    if not executable:
        print("view_browser_test: chromium is not installed; install Debian's chromium "
              "(.ci/run does) to test the HTML view")
        return 1
    pages = {}
    for name, dump in (("example", example), ("hostile", hostile)):
        pages[name] = os.path.join(workdir, name + ".html")
        # From the dump's folder, so that the page (and the screenshot) names the file alone.
        subprocess.run([reposit, "view", os.path.basename(dump), "-o", os.path.abspath(pages[name])],
                       cwd=os.path.dirname(os.path.abspath(dump)), check=True)
        with open(pages[name], encoding="utf-8") as page:
            addresses = re.findall(r"https?:", page.read())
        check(not addresses, "%s.html refers to the network" % name)
    with tempfile.TemporaryDirectory() as profile:
        browser = Browser(executable, profile)
        try:
            test_example(browser, pages["example"], os.path.join(workdir, "view.png"))
            test_hostile(browser, pages["hostile"])
        finally:
            browser.close()
    for failure in failures:
        print("view_browser_test: wrong:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
