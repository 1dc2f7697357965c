"""One headless browser for the browser tests and the benchmark, Chromium or Firefox ESR, driven
through drive.mjs (puppeteer-core): open a page, click, type, run a script, size the viewport,
take a screenshot. Downloads land in the folder given. The npm packages are those of
package-lock.json beside this file (`npm ci` there)."""
import json
import os
import subprocess
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ENGINES = ("chromium", "firefox")


class Browser:
    def __init__(self, download_dir, engine="chromium"):
        if not os.path.isdir(os.path.join(HERE, "node_modules", "puppeteer-core")):
            raise SystemExit(f"puppeteer-core is missing: run `npm ci` in {HERE}")
        self.engine = engine
        self.process = subprocess.Popen(
            ["node", os.path.join(HERE, "drive.mjs"), engine, os.path.abspath(download_dir)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, encoding="utf-8")
        try:
            # The first answer comes once the browser runs.
            self._call("run", script="return 1", args=[])
        except BaseException:
            self.quit()
            raise

    def _call(self, command, **args):
        self.process.stdin.write(json.dumps(dict(args, command=command)) + "\n")
        self.process.stdin.flush()
        line = self.process.stdout.readline()
        if not line:
            raise RuntimeError(f"the {self.engine} driver ended")
        answer = json.loads(line)
        if "error" in answer:
            raise RuntimeError(f"{command}: {answer['error']}")
        return answer["value"]

    def get(self, url):
        self._call("get", url=url)

    def click(self, css):
        self._call("click", css=css)

    def type(self, css, text):
        """Types text into the element; into a file input, chooses the file of that path."""
        self._call("type", css=css, text=text)

    def run(self, script, *args):
        return self._call("run", script=script, args=list(args))

    def run_async(self, script, *args):
        return self._call("run_async", script=script, args=list(args))

    def viewport(self, width, height):
        self._call("viewport", width=width, height=height)

    def screenshot(self, path):
        self._call("screenshot", path=path)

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
        if self.process.poll() is None:
            try:
                self.process.stdin.write(json.dumps({"command": "quit"}) + "\n")
                self.process.stdin.flush()
                self.process.wait(20)
            except (OSError, subprocess.TimeoutExpired):
                self.process.terminate()
                self.process.wait()
