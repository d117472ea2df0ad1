"""A headless Chromium driven through the DevTools protocol over a pipe
(--remote-debugging-pipe: JSON messages ending in a NUL byte on descriptors 3 and 4),
and a small HTTP server on 127.0.0.1 for the pages it loads."""

import base64
import functools
import http.server
import json
import os
import select
import shutil
import subprocess
import tempfile
import threading
import time


def find_chromium():
    for name in (os.environ.get("CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    return None


class Server:
    """Serves directory on 127.0.0.1 at a port the system picks; mounts maps a path
    prefix ("t/zones") to another directory served under it."""

    def __init__(self, directory, mounts=None):
        self.holds = {}  # path: (the path it waits for, seconds after that one)
        self.served = {}  # path: threading.Event, set once it has been sent
        handler = functools.partial(_QuietHandler, directory=directory,
                                    mounts=dict(mounts or {}), server=self)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def hold(self, path, after, seconds):
        """Answers requests for path only once after has been sent, and seconds later
        (a slow download, at a known place in the page's order); hold(path, None, 0)
        lets go."""
        if after is None:
            self.holds.pop(path, None)
            return
        self.served[after] = threading.Event()
        self.holds[path] = (after, seconds)

    def url(self, path):
        return "http://127.0.0.1:%d/%s" % (self.port, path.lstrip("/"))

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript"})

    def __init__(self, *args, mounts=None, server=None, **kwargs):
        self.mounts = mounts or {}
        self.server_side = server
        super().__init__(*args, **kwargs)

    def do_GET(self):
        clean = self.path.split("?", 1)[0].split("#", 1)[0].lstrip("/")
        held = self.server_side.holds.get(clean)
        if held:
            self.server_side.served[held[0]].wait(60)
            time.sleep(held[1])
        super().do_GET()
        sent = self.server_side.served.get(clean)
        if sent:
            sent.set()

    def translate_path(self, path):
        clean = path.split("?", 1)[0].split("#", 1)[0].lstrip("/")
        for prefix, directory in self.mounts.items():
            prefix = prefix.strip("/") + "/"
            if clean.startswith(prefix):
                rest = [part for part in clean[len(prefix):].split("/") if part not in ("", ".", "..")]
                return os.path.join(directory, *rest)
        return super().translate_path(path)

    def end_headers(self):
        # Every load asks the server again: what it holds back is never in a cache.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class BrowserError(Exception):
    pass


class Browser:
    def __init__(self, chromium, width=1024, height=900):
        self.profile = tempfile.mkdtemp(prefix="korvane-chromium-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def descriptors():
            a, b = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        args = [chromium, "--headless=new", "--remote-debugging-pipe", "--no-first-run",
                "--no-default-browser-check", "--disable-gpu", "--disable-quic",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-extensions", "--mute-audio",
                "--force-color-profile=srgb", "--force-device-scale-factor=1",
                "--disable-dev-shm-usage",  # containers often have a small /dev/shm
                "--window-size=%d,%d" % (width, height),
                "--user-data-dir=" + self.profile]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium will not start as root otherwise
        args.append("about:blank")
        # close_fds=False: the pipe's ends reach descriptors 3 and 4 (the files Python
        # opens itself are not inherited anyway).
        self.process = subprocess.Popen(args, preexec_fn=descriptors, close_fds=False,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        self.session = None
        deadline = time.monotonic() + 30
        while True:  # the first tab may come a moment after the browser answers
            pages = [t for t in self.call("Target.getTargets")["targetInfos"]
                     if t["type"] == "page"]
            if pages:
                break
            if time.monotonic() > deadline:
                raise BrowserError("the browser opened no page")
            time.sleep(0.05)
        page = pages[0]
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"],
                                 flatten=True, session=None)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")

    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            if time.monotonic() > deadline:
                raise BrowserError("no answer from the browser")
            ready, _, _ = select.select([self._from_browser], [], [], 0.5)
            if not ready:
                continue
            data = os.read(self._from_browser, 1 << 20)
            if not data:
                raise BrowserError("the browser has gone")
            self._buffer += data
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, timeout=30, session="default", **params):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params}
        if session == "default":
            session = self.session
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._read_message(deadline)
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise BrowserError("%s: %s" % (method, reply["error"].get("message")))
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def wait_for(self, expression, timeout=60, what=None):
        """Polls expression until it is true; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError("timed out waiting for " + (what or expression))
            time.sleep(0.05)

    def key(self, code, key, down, modifiers=0, vk=0):
        """A key event by physical key code (KeyboardEvent.code), as a keyboard sends it."""
        params = {"type": "rawKeyDown" if down else "keyUp", "code": code, "key": key,
                  "modifiers": modifiers}
        if vk:
            params["windowsVirtualKeyCode"] = vk
        self.call("Input.dispatchKeyEvent", **params)

    def mouse(self, kind, x, y, button="none"):
        """A mouse event at viewport position x, y: kind is mouseMoved, mousePressed or
        mouseReleased."""
        params = {"type": kind, "x": x, "y": y, "button": button}
        if kind != "mouseMoved":
            params["clickCount"] = 1
        self.call("Input.dispatchMouseEvent", **params)

    def rect(self, element_id):
        """The element's box in the viewport: (left, top, width, height)."""
        box = self.evaluate("(() => { const r = document.getElementById(%s)"
                            ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()"
                            % json.dumps(element_id))
        return tuple(box)

    def click(self, element_id):
        left, top, width, height = self.rect(element_id)
        x, y = left + width / 2, top + height / 2
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, "left")
        self.mouse("mouseReleased", x, y, "left")

    def set_files(self, element_id, paths):
        """Picks these files in the file input element_id, as the user does in its dialog."""
        found = self.call("Runtime.evaluate",
                          expression="document.getElementById(%s)" % json.dumps(element_id))
        self.call("DOM.setFileInputFiles", files=[os.path.abspath(p) for p in paths],
                  objectId=found["result"]["objectId"])

    def drop_files(self, element_id, paths):
        """Drags these files onto the middle of element_id and drops them there."""
        left, top, width, height = self.rect(element_id)
        data = {"items": [], "files": [os.path.abspath(p) for p in paths],
                "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.call("Input.dispatchDragEvent", type=kind, x=left + width / 2,
                      y=top + height / 2, data=data)

    def screenshot(self):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        return base64.b64decode(data)

    def close(self):
        try:
            self.call("Browser.close", session=None, timeout=5)
        except (BrowserError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        shutil.rmtree(self.profile, ignore_errors=True)
