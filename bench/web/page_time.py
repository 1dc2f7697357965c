#!/usr/bin/env python3
"""page_time.py PAGE PACKAGE PASSWORD EXPECTED MODE: opens PACKAGE in the browser reader in
headless Chromium, types PASSWORD and saves its first entry, then checks the saved bytes
against the file EXPECTED. Prints the seconds from choosing the file to the saved file on
disk: its reading, the password check and the save. MODE: "file" (a file:// page saving
through a Blob download) or "picker" (a page from a static localhost server saving through
the save-file picker's writable stream, the origin's private file system standing in for the
user's folder)."""
import filecmp
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "web"))
from browser import Browser  # noqa: E402
from run import Server  # noqa: E402

PICKER = ("window.showSaveFilePicker = async (options) => {"
          " const root = await navigator.storage.getDirectory();"
          " return root.getFileHandle(options.suggestedName, {create: true}); }")
STATE = "return arguments[0].includes(document.body.dataset.state) && document.body.dataset.state"


def main():
    page, package, password, expected, mode = sys.argv[1:6]
    work = tempfile.mkdtemp(prefix="sdf-web-bench-")
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)
    browser = server = None
    try:
        browser = Browser(downloads)
        if mode == "picker":
            server = Server(os.path.dirname(os.path.abspath(page)))
            browser.get(server.url + os.path.basename(page))
        else:
            browser.get("file://" + os.path.abspath(page))
        browser.wait_for(STATE, 30, ["choose"])
        browser.run(PICKER if mode == "picker" else "window.showSaveFilePicker = undefined")
        name = os.path.basename(expected)

        start = time.perf_counter()
        browser.type("#file", os.path.abspath(package))
        if browser.wait_for(STATE, 300, ["locked", "notice", "failed"]) != "locked":
            raise SystemExit("the package did not open for a password")
        opened = time.perf_counter()
        browser.type("#password", password)
        browser.click("#open")
        if browser.wait_for(STATE, 300, ["open", "failed"]) != "open":
            raise SystemExit("the password was refused")
        unlocked = time.perf_counter()
        browser.run("document.querySelector('#entries button.save').click()")
        if browser.wait_for(STATE, 600, ["saved", "failed"]) != "saved":
            raise SystemExit("saving failed")
        saved = os.path.join(downloads, name)
        if mode == "file":
            while not os.path.exists(saved) or any(
                    f.endswith(".crdownload") for f in os.listdir(downloads)):
                time.sleep(0.01)
        took = time.perf_counter() - start
        print(f"open {opened - start:.3f} s, password {unlocked - opened:.3f} s, save "
              f"{start + took - unlocked:.3f} s", file=sys.stderr)

        if mode == "picker":
            # The private file system keeps its files under the profile, by other names:
            # compare the size there and the bytes through a digest in the page.
            digest = browser.run_async(
                "const done = arguments[arguments.length - 1];"
                "navigator.storage.getDirectory().then(r => r.getFileHandle(arguments[0]))"
                ".then(h => h.getFile()).then(f => f.arrayBuffer())"
                ".then(a => crypto.subtle.digest('SHA-256', a))"
                ".then(d => done([...new Uint8Array(d)].map(x => x.toString(16).padStart(2, '0'))"
                ".join('')))", name)
            import hashlib
            with open(expected, "rb") as f:
                want = hashlib.file_digest(f, "sha256").hexdigest() if hasattr(
                    hashlib, "file_digest") else hashlib.sha256(f.read()).hexdigest()
            if digest != want:
                raise SystemExit("the saved file differs from the source")
        elif not filecmp.cmp(saved, expected, shallow=False):
            raise SystemExit("the saved file differs from the source")
        print(f"{took:.6f}")
    finally:
        if browser:
            browser.quit()
        if server:
            server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
