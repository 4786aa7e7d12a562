"""A small client of Chromium's DevTools protocol over --remote-debugging-pipe, standard
library only: headless Chromium reads commands from its descriptor 3 and writes replies and
events to descriptor 4, each message JSON ended by a NUL byte."""

import base64
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from wait_scale import wait_scale  # noqa: E402


def chromium_path():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    raise RuntimeError("no chromium on PATH: install the Debian package chromium")


class ProtocolError(RuntimeError):
    pass


class Browser:
    """One headless Chromium with a page target attached in flat session mode."""

    def __init__(self, timeout=60.0):
        # A limit for a reply or a state: several times what the slowest takes on a machine
        # whose every core is busy, stretched as every wait of the suite is.
        self.timeout = timeout * wait_scale()
        self.profile = tempfile.mkdtemp(prefix="intro-chromium-")
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()

        def wire_pipes():
            # Chromium's ends of the two pipes become its descriptors 3 and 4, by way of
            # fresh copies: either end may already be 3 or 4, where dup2 would leave it
            # closed on exec.
            reads, writes = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(reads, 3)
            os.dup2(writes, 4)

        self.process = subprocess.Popen(
            [chromium_path(), "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--no-default-browser-check", "--disable-extensions", "--mute-audio",
             "--user-data-dir=" + self.profile, "--remote-debugging-pipe", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=wire_pipes, close_fds=False, start_new_session=True)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        self.session = None
        try:
            self.session = self._attach_page()
        except BaseException:
            self.close()
            raise

    def _attach_page(self):
        targets = self.call("Target.getTargets")["targetInfos"]
        pages = [t for t in targets if t["type"] == "page"]
        target = pages[0]["targetId"] if pages else \
            self.call("Target.createTarget", url="about:blank")["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        self.session = session
        self.call("Page.enable")
        self.call("Runtime.enable")
        return session

    def _send(self, message):
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self._to_browser, data):]

    def _receive(self, deadline):
        while b"\0" not in self._buffer:
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([self._from_browser], [], [], remaining)[0]:
                raise TimeoutError("no reply from chromium")
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise ProtocolError("chromium closed the pipe")
            self._buffer += chunk
        raw, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(raw)

    def call(self, method, **params):
        """Sends one command (to the page session once attached) and returns its result."""
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if self.session:
            message["sessionId"] = self.session
        self._send(message)
        deadline = time.monotonic() + self.timeout
        while True:
            reply = self._receive(deadline)
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise ProtocolError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def wait_event(self, method):
        deadline = time.monotonic() + self.timeout
        for i, event in enumerate(self.events):
            if event.get("method") == method:
                return self.events.pop(i)
        while True:
            event = self._receive(deadline)
            if event.get("method") == method:
                return event
            self.events.append(event)

    def open(self, url):
        """Navigates and waits for the load event."""
        self.events = [e for e in self.events if e.get("method") != "Page.loadEventFired"]
        self.call("Page.navigate", url=url)
        self.wait_event("Page.loadEventFired")

    def evaluate(self, expression, await_promise=True):
        """The value of a JavaScript expression (awaited when it is a promise); a thrown
        exception or a rejection raises ProtocolError with the thrown value."""
        result = self.call("Runtime.evaluate", expression=expression, awaitPromise=await_promise,
                           returnByValue=True, timeout=int(self.timeout * 1000))
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            thrown = details.get("exception", {})
            raise ProtocolError(json.dumps(thrown.get("value", thrown.get("description", details))))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=None):
        """Polls until the expression (awaited when it is a promise) is truthy; returns its
        value."""
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() >= deadline:
                raise TimeoutError("page never satisfied: " + expression)
            time.sleep(0.02)

    def canvas_rgba(self, canvas="document.querySelector('diskette-intro').canvas"):
        """The pixels of the canvas the expression names: (width, height, RGBA bytes) from
        getImageData."""
        value = self.evaluate(
            "(() => { const c = %s;"
            " const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
            " let s = ''; for (let i = 0; i < d.length; i += 0x8000)"
            "   s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));"
            " return [c.width, c.height, btoa(s)]; })()" % canvas)
        return value[0], value[1], base64.b64decode(value[2])

    def canvas_png(self, canvas="document.querySelector('diskette-intro').canvas"):
        """The canvas as the PNG bytes of its toDataURL()."""
        url = self.evaluate("%s.toDataURL('image/png')" % canvas)
        return base64.b64decode(url.split(",", 1)[1])

    def metrics(self):
        self.call("Performance.enable")
        return {m["name"]: m["value"] for m in self.call("Performance.getMetrics")["metrics"]}

    def close(self):
        try:
            self.session = None
            self.call("Browser.close")
        except (ProtocolError, TimeoutError, OSError):
            pass
        # Browser.close was asked for: a browser still there after this grace is killed,
        # since the test has its result by then.
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
