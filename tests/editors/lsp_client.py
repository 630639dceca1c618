# SPDX-License-Identifier: Apache-2.0
"""A plain LSP client over pipes: Content-Length framing, requests and notifications.

A thread reads the server's output as it comes, so that every wait has a bound: a server
that hangs fails the test with a TimeoutError instead of holding it."""
import atexit
import json
import queue
import subprocess
import threading

WAIT = 30  # seconds any one answer may take before the server counts as hung


def framed(body):
    """The bytes of one message whose body is the bytes `body`."""
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


class Client:
    def __init__(self, program, cwd=None, env=None):
        self.process = subprocess.Popen([program, "lsp", "--stdio"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, cwd=cwd, env=env)
        self.next_id = 1
        self.notifications = []
        self.incoming = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        # A server that hangs is not left behind by a test that failed on it.
        atexit.register(lambda: self.process.poll() is None and self.process.kill())

    def _read(self):
        output = self.process.stdout
        while True:
            length = None
            while True:
                line = output.readline()
                if not line:
                    self.incoming.put(None)
                    return
                line = line.strip()
                if not line:
                    break
                name, _, value = line.partition(b":")
                if name.lower() == b"content-length":
                    length = int(value)
            self.incoming.put(json.loads(output.read(length)))

    def write(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def send(self, message):
        body = json.dumps(message).encode()
        self.write(framed(body))

    def receive(self, timeout=WAIT):
        try:
            message = self.incoming.get(timeout=timeout)
        except queue.Empty:
            raise TimeoutError("no message from the server in %d s" % timeout) from None
        if message is None:
            self.incoming.put(None)
            raise EOFError("the server closed its output")
        return message

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def answer_to(self, ident):
        """The answer to request ident, keeping the notifications that come before it."""
        while True:
            message = self.receive()
            if message.get("id") == ident and "method" not in message:
                return message
            self.notifications.append(message)

    def request(self, method, params):
        ident = self.next_id
        self.next_id += 1
        self.send({"jsonrpc": "2.0", "id": ident, "method": method, "params": params})
        return self.answer_to(ident)

    def diagnostics(self, uri):
        """The diagnostics last published for uri, waiting for them when none came yet."""
        while True:
            for message in reversed(self.notifications):
                if (message.get("method") == "textDocument/publishDiagnostics"
                        and message["params"]["uri"] == uri):
                    self.notifications.remove(message)
                    return message["params"]["diagnostics"]
            self.notifications.append(self.receive())

    def diagnostics_until(self, uri, wanted):
        """The first diagnostics published for uri that `wanted` accepts: a change reaches
        the documents read after it by checks of their own, in an order of their own."""
        while True:
            found = self.diagnostics(uri)
            if wanted(found):
                return found

    def close(self):
        self.request("shutdown", None)
        self.notify("exit", None)
        return self.process.wait(timeout=WAIT)
