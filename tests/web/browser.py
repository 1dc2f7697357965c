"""A small WebDriver client for headless Chromium through chromedriver: only what the browser
tests and the benchmark need (open a page, find, click, type, run a script, screenshot)."""
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.request

# Without the background-networking flags Chromium keeps trying hosts that a closed network
# refuses; a fresh profile keeps every run alike.
FLAGS = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--window-size=1100,900"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def find_chromium():
    for name in (os.environ.get("SDF_CHROMIUM"), "chromium", "chromium-browser", "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise SystemExit("no chromium on PATH (or in SDF_CHROMIUM)")


class Browser:
    def __init__(self, download_dir):
        self.profile = tempfile.mkdtemp(prefix="sdf-chromium-")
        self.port = free_port()
        self.driver = subprocess.Popen(
            [shutil.which("chromedriver") or "chromedriver", f"--port={self.port}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = f"http://127.0.0.1:{self.port}"
        self.session = None
        try:
            self._wait_ready()
            args = FLAGS + [f"--user-data-dir={self.profile}"]
            # Chromium will not start as root with its sandbox; users are not root.
            if os.geteuid() == 0:
                args.append("--no-sandbox")
            options = {"binary": find_chromium(), "args": args,
                       "prefs": {"download.default_directory": download_dir,
                                 "download.prompt_for_download": False}}
            answer = self._call("POST", "/session", {"capabilities": {"alwaysMatch": {
                "browserName": "chrome", "goog:chromeOptions": options}}})
            self.session = answer["sessionId"]
            self.cdp("Browser.setDownloadBehavior",
                     {"behavior": "allow", "downloadPath": download_dir})
        except BaseException:
            self.quit()
            raise

    def _wait_ready(self):
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                if self._call("GET", "/status")["ready"]:
                    return
            except OSError:
                pass
            time.sleep(0.1)
        raise RuntimeError("chromedriver did not start")

    def _call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=600) as response:
                return json.loads(response.read())["value"]
        except urllib.error.HTTPError as e:
            raise RuntimeError(f"{method} {path}: {e.read().decode(errors='replace')}") from None

    def _session(self, method, path, body=None):
        return self._call(method, f"/session/{self.session}{path}", body)

    def cdp(self, command, params):
        return self._session("POST", "/goog/cdp/execute", {"cmd": command, "params": params})

    def get(self, url):
        self._session("POST", "/url", {"url": url})

    def find(self, css):
        answer = self._session("POST", "/element", {"using": "css selector", "value": css})
        return next(iter(answer.values()))

    def click(self, css):
        self._session("POST", f"/element/{self.find(css)}/click", {})

    def type(self, css, text):
        self._session("POST", f"/element/{self.find(css)}/value", {"text": text})

    def run(self, script, *args):
        return self._session("POST", "/execute/sync", {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        return self._session("POST", "/execute/async", {"script": script, "args": list(args)})

    def screenshot(self, path):
        import base64
        with open(path, "wb") as f:
            f.write(base64.b64decode(self._session("GET", "/screenshot")))

    def wait_for(self, script, timeout=60, *args):
        deadline = time.time() + timeout
        while True:
            value = self.run(script, *args)
            if value:
                return value
            if time.time() > deadline:
                raise AssertionError(f"timed out waiting for: {script}")
            time.sleep(0.05)

    def quit(self):
        if self.session:
            try:
                self._call("DELETE", f"/session/{self.session}")
            except (OSError, RuntimeError):
                pass
            self.session = None
        if self.driver.poll() is None:
            self.driver.terminate()
            try:
                self.driver.wait(10)
            except subprocess.TimeoutExpired:
                self.driver.kill()
                self.driver.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
