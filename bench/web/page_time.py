#!/usr/bin/env python3
"""page_time.py ENGINE PAGE PACKAGE PASSWORD WHAT EXPECTED MODE: opens PACKAGE in the browser
reader in headless ENGINE (chromium or firefox), types PASSWORD and saves WHAT: "zip" (every
entry as one zip, checked against the folder EXPECTED) or "entry" (the first entry, checked
against the file EXPECTED); or "floor": the page saves as many bytes as the file EXPECTED
holds, already in its memory before the clock starts, the same way, decoding nothing: what
the browser's own saving costs. Prints the seconds from the click on Save to the saved file
complete on disk: reading, decryption, inflation, checks and the write. MODE: "file" (a
file:// page saving through a Blob download) or "picker" (a page from a static localhost
server saving through the save-file picker's writable stream, the origin's private file
system standing in for the user's folder; Chromium only)."""
import filecmp
import hashlib
import io
import os
import shutil
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "web"))
from browser import Browser  # noqa: E402
from run import Server, tree  # noqa: E402

PICKER = ("window.showSaveFilePicker = async (options) => {"
          " const root = await navigator.storage.getDirectory();"
          " return root.getFileHandle(options.suggestedName, {create: true}); }")
STATE = "return arguments[0].includes(document.body.dataset.state) && document.body.dataset.state"
# The moment the page says the save is done, taken in the page.
WATCH = ("window.saveWatch = {}; new MutationObserver(() => {"
         " if (document.body.dataset.state === 'saved') saveWatch.saved = performance.now(); })"
         ".observe(document.body, {attributes: true});")


# The floor's bytes, in the pieces the worker hands over, and their saving as the page does it.
FLOOR_BYTES = ("window.floorParts = []; for (let left = arguments[0]; left > 0; left -= 4 << 20)"
               " { const a = new Uint8Array(Math.min(left, 4 << 20)); a.fill(0x5a); floorParts.push(a); }")
FLOOR_SAVE = """
const [name, picker, done] = arguments, started = performance.now();
(async () => {
  const parts = floorParts.map((a) => new Blob([a]));
  if (picker) {
    const handle = await window.showSaveFilePicker({ suggestedName: name });
    const writable = await handle.createWritable();
    for (const part of parts) await writable.write(part);
    await writable.close();
  } else {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob(parts, { type: 'application/octet-stream' }));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
  }
  return (performance.now() - started) / 1000;
})().then(done, (e) => done(String(e)));"""


def floor(browser, downloads, expected, mode):
    """Seconds of the floor's save: to the file complete on disk, or to the picker's close."""
    name = os.path.basename(expected)
    browser.run(FLOOR_BYTES, os.path.getsize(expected))
    start = time.perf_counter()
    took = browser.run_async(FLOOR_SAVE, name, mode == "picker")
    if isinstance(took, str):
        raise SystemExit("the floor's save failed: " + took)
    if mode == "picker":
        return took
    saved = os.path.join(downloads, name)
    while not os.path.exists(saved) or any(f.endswith((".crdownload", ".part")) for f in os.listdir(downloads)):
        time.sleep(0.005)
    took = time.perf_counter() - start
    if os.path.getsize(saved) != os.path.getsize(expected):
        raise SystemExit("the floor's file has the wrong size")
    return took


def main():
    engine, page, package, password, what, expected, mode = sys.argv[1:8]
    work = tempfile.mkdtemp(prefix="sdf-web-bench-")
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)
    browser = server = None
    try:
        browser = Browser(downloads, engine)
        if mode == "picker":
            server = Server(os.path.dirname(os.path.abspath(page)))
            browser.get(server.url + os.path.basename(page))
        else:
            browser.get("file://" + os.path.abspath(page))
        browser.wait_for(STATE, 30, ["choose"])
        browser.run(PICKER if mode == "picker" else "window.showSaveFilePicker = undefined")
        if what == "floor":
            print(f"{floor(browser, downloads, expected, mode):.6f}")
            return
        browser.type("#file", os.path.abspath(package))
        if browser.wait_for(STATE, 300, ["locked", "notice", "failed"]) != "locked":
            raise SystemExit("the package did not open for a password")
        browser.type("#password", password)
        browser.click("#open")
        if browser.wait_for(STATE, 300, ["open", "failed"]) != "open":
            raise SystemExit("the password was refused")
        browser.run(WATCH)
        name = os.path.splitext(os.path.basename(package))[0] + ".zip" if what == "zip" \
            else os.path.basename(expected)
        button = "#save-all" if what == "zip" else "#entries button.save"

        start = time.perf_counter()
        started = browser.run(f"document.querySelector('{button}').click(); return performance.now()")
        # Polled closely: the browser's own wait would add its interval to every turn.
        while (state := browser.run(STATE, ["saved", "failed"])) not in ("saved", "failed"):
            if time.perf_counter() - start > 600:
                raise SystemExit("saving took longer than ten minutes")
            time.sleep(0.002)
        if state != "saved":
            raise SystemExit("saving failed")
        saved = os.path.join(downloads, name)
        if mode == "file":
            while not os.path.exists(saved) or any(
                    f.endswith((".crdownload", ".part")) for f in os.listdir(downloads)):
                time.sleep(0.005)
            took = time.perf_counter() - start
        else:
            # The writable stream is closed when the page says saved.
            took = (browser.run("return saveWatch.saved") - started) / 1000

        if mode == "picker":
            digest = browser.run_async(
                "const done = arguments[arguments.length - 1];"
                "navigator.storage.getDirectory().then(r => r.getFileHandle(arguments[0]))"
                ".then(h => h.getFile()).then(f => f.arrayBuffer())"
                ".then(a => crypto.subtle.digest('SHA-256', a))"
                ".then(d => done([...new Uint8Array(d)].map(x => x.toString(16).padStart(2, '0'))"
                ".join('')))", name)
            with open(expected, "rb") as f:
                if digest != hashlib.sha256(f.read()).hexdigest():
                    raise SystemExit("the saved file differs from the source")
        elif what == "zip":
            with open(saved, "rb") as f, zipfile.ZipFile(io.BytesIO(f.read())) as z:
                got = {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}
            if got != tree(expected):
                raise SystemExit("the zip differs from the source folder")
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
