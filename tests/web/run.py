"""The browser reader in headless Chromium or Firefox ESR, driven as a user would: choose the
file, answer the notice, type the password, save, and then look at what landed in the download
folder.

usage: run.py ENGINE PAGE SDFPACK FIXTURES ARTIFACTS [CASE...]
ENGINE is chromium or firefox, PAGE the built sdf-reader.html, FIXTURES the output of
sdf_web_fixtures; screenshots go to ARTIFACTS. Every case runs from a file:// page; the
localhost ones from a static server that this script starts and stops. One line per case,
then the count."""
import functools
import hashlib
import http.server
import io
import os
import shutil
import sys
import tempfile
import threading
import time
import traceback
import zipfile

from browser import Browser

PASSWORD = "Grüße-aus-Köln-im-Mai"
RTF = (rb"{\rtf1\ansi\deff0{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue255;}"
       rb"\f0 Willkommen! Mehr unter https://example.org/info\par "
       rb"Zweite Zeile mit \'e4 und \u8364?.\par "
       rb"{\b fett} {\i kursiv} {\ul unterstrichen\ulnone  nicht} {\b\i beides}\b0  \i0 schlicht\par\par "
       rb"<img src=x onerror=alert(1)> <b>kein Markup</b>\par }")
# What the page must make of it: paragraphs, and the texts of its bold, italic, underlined runs.
RTF_PARAGRAPHS = ["Willkommen! Mehr unter https://example.org/info", "Zweite Zeile mit ä und €.",
                  "fett kursiv unterstrichen nicht beides schlicht", "",
                  "<img src=x onerror=alert(1)> <b>kein Markup</b>"]
RTF_STYLED = {"strong": ["fett", "beides"], "em": ["kursiv", "beides"], "u": ["unterstrichen"]}
LONG_NAME = "Dokumente/Ein_sehr_langer_Dateiname_ohne_Leerzeichen_der_nirgends_umbrechen_kann.txt"


def bitmap(width, height):
    """A 24-bit BMP file with a gradient, rows padded to four bytes."""
    row = width * 3 + (-width * 3) % 4
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            pixels += bytes((x * 4 % 256, y * 5 % 256, 160))
        pixels += bytes(row - width * 3)
    info = (40).to_bytes(4, "little") + width.to_bytes(4, "little") + height.to_bytes(4, "little")
    info += (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(24)
    size = 14 + len(info) + len(pixels)
    return b"BM" + size.to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little") + info + pixels


class Fixture:
    """The sdfpack package of a German user and the files that went into it."""

    def __init__(self, work, sdfpack, decryptor):
        self.root = os.path.join(work, "in")
        files = {
            "Dokumente/Brief an Jürgen.txt": "Grüße aus Köln\n".encode() * 300,
            "Dokumente/leer.txt": b"",
            "Bilder/rauschen.bin": os.urandom(3 << 20),
            "Bilder/text.txt": b"".join(b"Zeile %d eines langen Textes\n" % i for i in range(90000)),
            # Random bytes, then text: sdfpack's stream holds stored blocks, then deflated ones.
            "Bilder/gemischt.bin": os.urandom(1 << 20) + b"".join(
                b"Satz %d im zweiten Teil\n" % i for i in range(50000))[:(1 << 20) + 1],
            "liesmich.txt": b"Bitte zuerst lesen.\r\n",
            LONG_NAME: b"lang",
        }
        self.files = {}
        for name, data in files.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            self.files[name] = data
        write(os.path.join(work, "pw"), PASSWORD.encode() + b"\n")
        write(os.path.join(work, "bild.bmp"), bitmap(96, 64))
        write(os.path.join(work, "about.rtf"), RTF)
        self.package = os.path.join(work, "Paket.exe")
        run([sdfpack, "--decryptor", decryptor, "-o", self.package, "--password-file", "../pw",
             "--language", "de", "--picture", "../bild.bmp", "--description", "../about.rtf",
             "--link-url", "https://example.org/", "--link-caption", "Zur Webseite",
             "--notice", "Nur für den Empfänger.", "Dokumente", "Bilder", "liesmich.txt"],
            cwd=self.root)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def run(command, cwd=None):
    import subprocess
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL)


class Server:
    """A static server on 127.0.0.1 for the page's folder, in a thread of this process."""

    def __init__(self, folder):
        handler = functools.partial(Quiet, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.url = f"http://127.0.0.1:{self.httpd.server_address[1]}/"

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()
        self.thread.join()


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Session:
    """One browser for all cases; each case loads the page afresh."""

    def __init__(self, page_url, downloads, engine):
        self.page_url = page_url
        self.downloads = downloads
        self.engine = engine
        self.browser = Browser(downloads, engine)

    def load(self, url=None, blob_saving=True):
        b = self.browser
        b.get(url or self.page_url)
        b.wait_for("return document.body.dataset.state === 'choose'")
        if blob_saving:
            # The Blob path, which a browser without the save-file picker takes.
            b.run("window.showSaveFilePicker = undefined")

    def choose(self, path, expect="notice"):
        self.browser.type("#file", path)
        return self.state(expect)

    def state(self, *expected, timeout=120):
        script = "return arguments[0].includes(document.body.dataset.state) && document.body.dataset.state"
        return self.browser.wait_for(script, timeout, list(expected))

    def status(self):
        return self.browser.run("return document.getElementById('status').textContent")

    def unlock(self, password, expect="open"):
        b = self.browser
        b.run("document.getElementById('password').value = ''")
        b.type("#password", password)
        b.click("#open")
        return self.state(expect, "failed", "choose")

    def clear_downloads(self):
        shutil.rmtree(self.downloads)
        os.makedirs(self.downloads)

    def downloaded(self, name, timeout=60):
        path = os.path.join(self.downloads, name)
        deadline = time.time() + timeout
        while time.time() < deadline:
            # Chromium and Firefox write a download under these names until it is complete.
            busy = [f for f in os.listdir(self.downloads) if f.endswith((".crdownload", ".part"))]
            if os.path.exists(path) and not busy:
                with open(path, "rb") as f:
                    return f.read()
            time.sleep(0.05)
        raise AssertionError(f"{name} was not downloaded; folder: {os.listdir(self.downloads)}")

    def save_all(self, expect="saved"):
        self.browser.click("#save-all")
        return self.state(expect, "failed")

    def save_row(self, row):
        self.browser.run("document.querySelectorAll('#entries tbody tr')[arguments[0]]"
                         ".querySelector('button.save').click()", row)
        return self.state("saved", "failed")

    def rows(self):
        return self.browser.run(
            "return [...document.querySelectorAll('#entries tbody tr')].map(r => r.textContent)")


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def tree(folder):
    """{path below folder: bytes} of every file in it."""
    files = {}
    for place, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(place, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


def zip_members(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        check(archive.testzip() is None, "a zip member fails its CRC")
        return {i.filename: archive.read(i) for i in archive.infolist() if not i.is_dir()}


# --- the cases ---------------------------------------------------------------------------

def case_sdfpack_package(s, env):
    """Notice, password, description and picture; every file saved byte-equal, as a zip and
    one by one; a screenshot of the open package."""
    s.load()
    s.choose(env.fixture.package)
    b = s.browser
    check(b.run("return document.documentElement.lang") == "de", "the package's language is German")
    check(b.run("return document.getElementById('notice-text').textContent") ==
          "Nur für den Empfänger.", "notice text")
    b.click("#notice-yes")
    s.state("locked")
    check(s.unlock(PASSWORD) == "open", f"unlock: {s.status()}")
    paragraphs = b.run("return [...document.querySelectorAll('#description > *')]"
                       ".map(p => p.tagName + ' ' + p.textContent)")
    check(paragraphs == ["P " + p for p in RTF_PARAGRAPHS], paragraphs)
    styled = b.run("const d = document.getElementById('description'); return Object.fromEntries("
                   "['strong', 'em', 'u'].map(t => [t, [...d.querySelectorAll(t)].map(e => e.textContent)]))")
    check(styled == RTF_STYLED, styled)
    check(b.run("return document.querySelectorAll('#description img, #description b').length") == 0,
          "markup in the description stays text")
    links = b.run("return [...document.querySelectorAll('#description a, #link a')]"
                  ".map(a => a.href + ' ' + a.textContent)")
    check(links == ["https://example.org/info https://example.org/info",
                    "https://example.org/ Zur Webseite"], links)
    check(b.wait_for("const p = document.getElementById('picture');"
                     "return p.complete && p.naturalWidth"), "the picture shows")
    # sdfpack centres the picture in the window's picture box of 385 by 185.
    size = b.run("const p = document.getElementById('picture'); return [p.naturalWidth, p.naturalHeight]")
    check(size == [385, 185], f"picture size {size}")
    rows = s.rows()
    check(len(rows) == len(env.fixture.files), rows)
    check(any("Dokumente/Brief an Jürgen.txt" in r for r in rows), rows)
    sizes = b.run("return Object.fromEntries([...document.querySelectorAll('#entries tbody tr')]"
                  ".map(r => [r.cells[0].textContent, [r.cells[1].textContent, r.cells[1].title]]))")
    for name, shown in (("liesmich.txt", ["21\u00a0B", "21 Bytes"]), ("Dokumente/leer.txt", ["0\u00a0B", "0 Bytes"]),
                        ("Bilder/rauschen.bin", ["3,15\u00a0MB", "3.145.728 Bytes"])):
        check(sizes[name] == shown, f"{name}: {sizes[name]}")
    b.screenshot(os.path.join(env.artifacts, "reader-open.png"))

    s.clear_downloads()
    check(s.save_all() == "saved", s.status())
    members = zip_members(s.downloaded("Paket.zip"))
    check(members == env.fixture.files, f"zip members: {sorted(members)}")

    # One file: 3 MiB of noise, several chunks on the way.
    row = next(i for i, r in enumerate(rows) if "rauschen.bin" in r)
    check(s.save_row(row) == "saved", s.status())
    check(s.downloaded("rauschen.bin") == env.fixture.files["Bilder/rauschen.bin"], "saved file")
    b.screenshot(os.path.join(env.artifacts, "reader-saved.png"))


def case_helper_faults(s, env):
    """Helper workers that never answer (a browser may drop a worker without an error) or that
    fail as they start: the save gives up on them and ends with the right bytes, on the saving
    worker alone; so does one whose small entries went to the pool of decoding workers."""
    def unlock(options):
        s.load()
        s.choose(env.fixture.package)
        s.browser.click("#notice-yes")
        s.state("locked")
        s.browser.run("worker.postMessage(Object.assign({type: 'options', patience: 500},"
                      " arguments[0]))", options)
        check(s.unlock(PASSWORD) == "open", s.status())
        s.clear_downloads()

    def save_row(label, name):
        row = next(i for i, r in enumerate(s.rows()) if name.split("/")[1] in r)
        s.browser.run("document.querySelectorAll('#entries tbody tr')[arguments[0]]"
                      ".querySelector('button.save').click()", row)
        check(s.state("saved", "failed", timeout=30) == "saved", f"{label}, {name}: {s.status()}")
        check(s.downloaded(name.split("/")[1]) == env.fixture.files[name], f"{label}, {name}: its bytes")

    for fault in ("silentHelpers", "brokenHelpers"):
        unlock({"aes": "browser", "inflation": "browser", fault: True})
        for name in ("Bilder/text.txt", "Bilder/rauschen.bin"):
            save_row(fault, name)
    # Pool instances that fail before the password is typed, with patience past the case's
    # limit: only the page's report of their failure can end the save.
    s.load()
    s.choose(env.fixture.package)
    s.browser.click("#notice-yes")
    s.state("locked")
    s.browser.run("helpers.forEach((w) => { w.terminate(); w.dispatchEvent(new Event('error')); });"
                  " worker.postMessage({type: 'options', patience: 60000})")
    check(s.unlock(PASSWORD) == "open", s.status())
    s.clear_downloads()
    s.browser.click("#save-all")
    check(s.state("saved", "failed", timeout=30) == "saved", f"failed pool, the zip: {s.status()}")
    check(zip_members(s.downloaded("Paket.zip")) == env.fixture.files, "failed pool, the zip's members")
    # A small entry first, so that the pool is the first to be given up; then all of them.
    unlock({"silentHelpers": True})
    save_row("silent pool", "Dokumente/Brief an Jürgen.txt")
    s.browser.click("#save-all")
    check(s.state("saved", "failed", timeout=30) == "saved", f"the zip: {s.status()}")
    check(zip_members(s.downloaded("Paket.zip")) == env.fixture.files, "the zip's members")


def case_wrong_password(s, env):
    """Two wrong passwords are refused; the third closes the file; it opens again."""
    s.load()
    s.choose(env.fixture.package)
    s.browser.click("#notice-yes")
    s.state("locked")
    for attempt in (1, 2):
        check(s.unlock("falsch") == "failed", "a wrong password is refused")
        check(s.status() == "Falsches Passwort.", s.status())
        check(s.browser.run("return !document.getElementById('unlock').hidden"), "asks again")
    check(s.unlock("auch falsch") == "failed", "the third wrong password")
    check("Dreimal falsches Passwort" in s.status(), s.status())
    check(s.browser.run("return document.getElementById('package').hidden"), "the file is closed")
    s.choose(env.fixture.package)
    s.browser.click("#notice-yes")
    s.state("locked")
    check(s.unlock(PASSWORD) == "open", "opened again with the right password")


def case_notice_no(s, env):
    """No to the notice closes the file, as the window does, and says why."""
    s.load()
    s.choose(env.fixture.package)
    s.browser.click("#notice-no")
    s.state("choose")
    check(s.browser.run("return document.getElementById('package').hidden"), "closed")
    check(s.status() == "Die Datei wurde geschlossen, weil der Hinweis abgelehnt wurde.", s.status())


def case_sizes(s, env):
    """Sizes in the units a person reads, rounded at the unit's edge into the next one."""
    s.load()
    shown = s.browser.run(
        "document.documentElement.lang = 'en';"
        "return arguments[0].map(n => formatSize(n))",
        [0, 999, 1000, 1234, 999499, 999500, 104857600, 2147483647])
    check(shown == ["0\u00a0B", "999\u00a0B", "1\u00a0kB", "1.23\u00a0kB", "999\u00a0kB", "1\u00a0MB",
                    "105\u00a0MB", "2.15\u00a0GB"], shown)


# What overflows the viewport sideways (elements, or buttons cut off by a scrolling box).
OVERFLOW = """
const width = document.documentElement.clientWidth, out = [];
if (document.documentElement.scrollWidth > width) out.push('page ' + document.documentElement.scrollWidth);
for (const e of document.body.querySelectorAll('*')) {
  const r = e.getBoundingClientRect();
  if (!r.width || !r.height) continue;
  if (r.left < -0.5 || r.right > width + 0.5) out.push(e.tagName + '#' + e.id + ' ' + r.left + '..' + r.right);
  if (e.tagName !== 'BUTTON') continue;
  for (let p = e.parentElement; p; p = p.parentElement) {
    const box = p.getBoundingClientRect();
    if (getComputedStyle(p).overflowX !== 'visible' && (r.left < box.left - 0.5 || r.right > box.right + 0.5))
      out.push('button ' + e.textContent + ' cut by ' + p.tagName + '#' + p.id);
  }
}
return out;"""


def case_widths(s, env):
    """At a phone's 390 px nothing is cut off and nothing scrolls sideways, as at 1280 px;
    screenshots of each step at both widths."""
    b = s.browser
    try:
        for width, height, label in ((390, 844, "phone"), (1280, 900, "desktop")):
            b.viewport(width, height)
            s.load()
            steps = [("choose", lambda: None), ("notice", lambda: s.choose(env.fixture.package)),
                     ("locked", lambda: (b.click("#notice-yes"), s.state("locked"))),
                     ("open", lambda: check(s.unlock(PASSWORD) == "open", s.status()))]
            for step, act in steps:
                act()
                b.screenshot(os.path.join(env.artifacts, f"{label}-{width}-{step}.png"))
                overflow = b.run(OVERFLOW)
                check(overflow == [], f"{width} px, {step}: {overflow}")
    finally:
        b.viewport(1100, 900)


# The module's AES and the browser's, the module's inflation and the browser's each meet every
# package of the table: (AES, inflation of what the browser decrypted).
PATHS = (("module", "module"), ("browser", "browser"), ("browser", "module"))
SET_PATH = "worker.postMessage({type: 'options', aes: arguments[0], inflation: arguments[1]})"


def damaged_case(fixture_name, damaged_entry):
    def case(s, env):
        for path in PATHS:
            s.load()
            s.choose(os.path.join(env.fixtures, fixture_name), expect="locked")
            s.browser.run(SET_PATH, *path)
            check(s.unlock("secret") == "open", s.status())
            s.clear_downloads()
            check(s.save_all() == "failed", f"{path}: a damaged entry fails the zip")
            check("damaged" in s.status() and damaged_entry in s.status(), f"{path}: {s.status()}")
            check(s.save_row(1) == "failed", f"{path}: the damaged entry alone fails")
            time.sleep(0.5)
            check(os.listdir(s.downloads) == [], f"{path}: nothing delivered: {os.listdir(s.downloads)}")
            # The sound entry beside it still saves.
            check(s.save_row(0) == "saved", s.status())
            check(s.downloaded("sound.txt").startswith(b"line 0 of"), "sound entry")
    case.__doc__ = f"{fixture_name}: the damaged entry is refused, nothing of it is saved"
    return case


def case_trailing_bytes(s, env):
    """Bytes after the end of an entry's zlib stream are not looked at, as sdfx does not."""
    want = b"".join(b"line %d of a compressible text\n" % i for i in range(4000))
    for path in PATHS:
        s.load()
        s.choose(os.path.join(env.fixtures, "trailing.sdf"), expect="locked")
        s.browser.run(SET_PATH, *path)
        check(s.unlock("secret") == "open", s.status())
        s.clear_downloads()
        check(s.save_row(1) == "saved", f"{path}: {s.status()}")
        check(s.downloaded("sized.txt") == want, f"{path}: the entry's bytes")


def case_hostile_names(s, env):
    """Unsafe stored names are listed as refused and left out of the zip, one by one, and so
    is a file that stands where another entry needs a folder."""
    s.load()
    s.choose(os.path.join(env.fixtures, "hostile.sdf"), expect="locked")
    check(s.unlock("secret") == "open", s.status())
    rows = s.rows()
    refused = s.browser.run("return document.querySelectorAll('#entries tr.refused').length")
    check(refused == 2, rows)
    check(not s.browser.run("return document.querySelector('#entries tr.refused button')"),
          "no save button for a refused name")
    s.clear_downloads()
    check(s.save_all() == "saved", s.status())
    check("escaped.txt" in s.status() and "NUL.txt" in s.status(), s.status())
    check(s.browser.run("return document.querySelectorAll('#entries tr.clash').length") == 1,
          "the file named like the folder of another entry is marked")
    check("C:\\OK" in s.status(), s.status())
    check(list(zip_members(s.downloaded("hostile.zip"))) == ["ok/sound.txt"], "only the safe entry")


def case_folded_names(s, env):
    """Case beyond ASCII folds as Windows folds it: Über/Ärger.txt is replaced by a later
    über/ärger.txt, and a file Œuvre cannot stand where œuvre/ needs its folder."""
    s.load()
    s.choose(os.path.join(env.fixtures, "folded.sdf"), expect="locked")
    check(s.unlock("secret") == "open", s.status())
    marks = s.browser.run("return [...document.querySelectorAll('#entries tbody tr')]"
                          ".map(r => [r.className, r.querySelector('button.save') !== null,"
                          " [...r.querySelectorAll('.note')].map(n => n.textContent).join('; ')])")
    check(marks == [["", True, "replaced by a later entry"],
                    ["clash", True, "not in the ZIP: another entry needs a folder of this name"],
                    ["", True, ""], ["", True, ""]], marks)
    s.clear_downloads()
    check(s.save_all() == "saved", s.status())
    check(zip_members(s.downloaded("folded.zip")) == {"über/ärger.txt": b"second",
                                                      "œuvre/x.txt": b"below"}, "the zip")


# Before the password goes in: the page's timers record their longest wait, and the moment
# the list is complete is taken when the state says so.
WATCH_LISTING = """
window.watch = {gap: 0, last: performance.now(), start: 0, open: 0};
setInterval(() => { const now = performance.now();
  watch.gap = Math.max(watch.gap, now - watch.last); watch.last = now; }, 20);
new MutationObserver(() => { if (document.body.dataset.state === 'open') watch.open = performance.now(); })
  .observe(document.body, {attributes: true});
document.getElementById('open').addEventListener('click', () => { watch.start = performance.now(); });"""


def case_many_entries(s, env):
    """100,000 entries are listed within 10 s of the password (in Chromium) while the page's
    timers keep running (no task of half a second); the last row scrolls into view and saves
    its file."""
    s.load()
    s.choose(os.path.join(env.fixtures, "many.sdf"), expect="locked")
    b = s.browser
    b.run(WATCH_LISTING)
    check(s.unlock("secret") == "open", s.status())
    took, gap = b.run("return [watch.open - watch.start, watch.gap]")
    check(b.run("return document.querySelectorAll('#entries tbody tr').length") == 100000, "rows")
    print(f"      {s.engine}: listed in {took / 1000:.1f} s, longest wait of a timer {gap:.0f} ms")
    # The bound is Chromium's; Firefox's figure is printed beside it.
    check(took < 10000 or s.engine != "chromium", f"listed in {took:.0f} ms")
    check(gap < 500, f"a timer waited {gap:.0f} ms")
    last = b.run("const rows = document.querySelectorAll('#entries tbody tr');"
                 "const row = rows[rows.length - 1]; row.scrollIntoView();"
                 "const r = row.getBoundingClientRect();"
                 "return [row.cells[0].textContent, r.top >= 0 && r.bottom <= innerHeight && r.height > 0]")
    check(last == ["folder 999/file 99999.txt", True], last)
    s.clear_downloads()
    check(s.save_row(99999) == "saved", s.status())
    check(s.downloaded("file 99999.txt") == b"99999", "the last entry's file")


def case_deep_names(s, env):
    """Names thousands of folders deep open (a reader keeping every folder prefix ran out of
    memory on them); those longer than any Windows path are refused one by one."""
    s.load()
    s.choose(os.path.join(env.fixtures, "deep.sdf"), expect="locked")
    check(s.unlock("secret") == "open", s.status())
    check(len(s.rows()) == 301, len(s.rows()))
    refused = s.browser.run("return document.querySelectorAll('#entries tr.refused').length")
    check(refused == 100, refused)
    s.clear_downloads()
    check(s.save_row(300) == "saved", s.status())
    check(s.downloaded("sound.txt").startswith(b"line 0 of"), "the sound entry")


def case_picture_bomb(s, env):
    """A picture that would inflate beyond 64 MiB is left out; the package opens without it."""
    s.load()
    s.choose(os.path.join(env.fixtures, "bomb.sdf"), expect="locked")
    # Not merely hidden: the module never handed a picture over.
    check(s.browser.run("return !document.getElementById('picture').getAttribute('src')"),
          "no picture")
    check(s.unlock("secret") == "open", s.status())
    check(len(s.rows()) == 1, s.rows())


def case_not_a_package(s, env):
    """A file without a package is named as such."""
    s.load()
    s.choose(os.path.join(env.fixtures, "stub.exe"), expect="failed")
    check("no SDF package" in s.status() or "kein SDF-Paket" in s.status(), s.status())


def case_cut_download(s, env):
    """A download cut short is named damaged or incomplete; the decryptor alone holds no package."""
    with open(env.fixture.package, "rb") as f:
        whole = f.read()
    decryptor_size = os.path.getsize(env.decryptor)
    cuts = {
        "cut-end.exe": whole[:-1],
        "cut-half.exe": whole[:decryptor_size + (len(whole) - decryptor_size) // 2],
        # the package's last bytes alone: its magic with no design record before it
        "cut-to-magic.exe": whole[-4:],
    }
    for name, data in cuts.items():
        path = os.path.join(env.work, name)
        write(path, data)
        s.load()
        s.choose(path, expect="failed")
        check("beschädigt oder unvollständig" in s.status() or "damaged or incomplete" in s.status(),
              f"{name}: {s.status()}")
    s.browser.screenshot(os.path.join(env.artifacts, "cut-download.png"))
    s.load()
    s.choose(env.decryptor, expect="failed")
    check("no SDF package" in s.status() or "kein SDF-Paket" in s.status(), s.status())


# Names of Windows-1252 beyond ASCII and beyond Latin-1 (euro, dashes, quotes, S and Z with
# caron), the most a stored name can hold.
TOOL_NAMES = {
    "Projekt/Übersicht für Jürgen.txt": "Grüße\n".encode() * 40,
    "Projekt/Preise in € – „Angebot“.txt": b"12,50\n",
    "Œuvres/Šárka Žižek ™/Notiz.txt": b"",
    "liesmich.txt": b"Bitte zuerst lesen.\r\n",
}


def listed_and_extracted(tool, archive, out):
    """What one unpacker lists of the archive and the files it extracts: (names, {path: bytes})."""
    import subprocess
    utf8 = dict(os.environ, LC_ALL="C.UTF-8")
    os.makedirs(out)

    def output(*command):
        return subprocess.run(command, check=True, capture_output=True, env=utf8).stdout.decode()

    if tool == "zipfile":
        with zipfile.ZipFile(archive) as z:
            names = z.namelist()
            z.extractall(out)
    elif tool == "unzip":
        names = output("unzip", "-Z1", archive).splitlines()
        output("unzip", "-qq", archive, "-d", out)
    elif tool == "bsdtar":
        names = output("bsdtar", "-tf", archive).splitlines()
        output("bsdtar", "-xf", archive, "-C", out)
    else:
        names = [line[7:] for line in output("7z", "l", "-slt", "-ba", archive).splitlines()
                 if line.startswith("Path = ")]
        output("7z", "x", "-y", f"-o{out}", archive)
        # 7z lists folders without their slash.
        names = [n + "/" if os.path.isdir(os.path.join(out, n)) else n for n in names]
    return sorted(names), tree(out)


def case_zip_tools(s, env):
    """The zip of names beyond ASCII lists and extracts alike in unzip, bsdtar, 7z and Python's
    zipfile: said to be made on Unix, files 0644 and folders 0755, UTF-8 in two places."""
    root = os.path.join(env.work, "tools-in")
    for name, data in TOOL_NAMES.items():
        os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
        write(os.path.join(root, name), data)
    package = os.path.join(env.work, "Namen.sdf")
    run([env.sdfpack, "--overwrite", "--decryptor", env.decryptor, "-o", package, "--password-file", "../pw",
         "Projekt", "Œuvres", "liesmich.txt"], cwd=root)
    s.load()
    s.choose(package, expect="locked")
    check(s.unlock(PASSWORD) == "open", s.status())
    s.clear_downloads()
    check(s.save_all() == "saved", s.status())
    archive = os.path.join(env.work, "Namen.zip")
    write(archive, s.downloaded("Namen.zip"))

    folders = {"Projekt/", "Œuvres/", "Œuvres/Šárka Žižek ™/"}
    with zipfile.ZipFile(archive) as z:
        modes = {i.filename: (i.create_system, i.external_attr >> 16) for i in z.infolist()}
    want = {n: (3, 0o40755 if n in folders else 0o100644) for n in list(TOOL_NAMES) + list(folders)}
    check(modes == want, f"systems and modes: {modes}")
    for tool in ("zipfile", "unzip", "bsdtar", "7z"):
        out = os.path.join(env.work, "tools-out-" + tool)
        names, files = listed_and_extracted(tool, archive, out)
        check(names == sorted(want), f"{tool} lists {names}")
        check(files == TOOL_NAMES, f"{tool} extracts {sorted(files)}")


def case_signed(s, env):
    """A signed SDF file opens as its unsigned twin does: the same texts, entries and zip."""
    here = os.path.dirname(os.path.abspath(__file__))
    ca = os.path.join(env.work, "ca")
    run([os.path.join(here, "..", "support", "make_test_ca.sh"), ca])
    root = env.fixture.root
    signed = os.path.join(env.work, "Signiert.exe")
    twin = os.path.join(env.work, "Zwilling.exe")
    common = ["--decryptor", env.decryptor, "--password-file", "../pw", "--language", "de",
              "--description", "../about.rtf", "--notice", "Nur für den Empfänger.", "Dokumente", "Bilder"]
    run([env.sdfpack, "--overwrite", "-o", signed, "--sign", "--sign-pkcs12", os.path.join(ca, "signer.p12"),
         "--sign-password-file", os.path.join(ca, "p12.pass")] + common, cwd=root)
    run([env.sdfpack, "--overwrite", "-o", twin] + common, cwd=root)
    check(open(signed, "rb").read() != open(twin, "rb").read(), "the signature is in the file")
    seen = []
    for package, zip_name in ((signed, "Signiert.zip"), (twin, "Zwilling.zip")):
        s.load()
        s.choose(package)
        notice = s.browser.run("return document.getElementById('notice-text').textContent")
        s.browser.click("#notice-yes")
        s.state("locked")
        check(s.unlock(PASSWORD) == "open", s.status())
        description = s.browser.run("return document.getElementById('description').innerHTML")
        rows = s.rows()
        s.clear_downloads()
        check(s.save_all() == "saved", s.status())
        seen.append((notice, description, rows, zip_members(s.downloaded(zip_name))))
    check(seen[0] == seen[1], "the signed file reads as its twin")
    check(seen[0][3] == {n: d for n, d in env.fixture.files.items() if n.startswith(("Dokumente/", "Bilder/"))},
          sorted(seen[0][3]))


def case_localhost_picker(s, env):
    """From a static server, with the save-file picker: the file is written through a real
    writable file stream (the origin's private file system stands in for the user's folder)."""
    s.load(env.server.url + "sdf-reader.html", blob_saving=False)
    b = s.browser
    b.run("window.showSaveFilePicker = async (options) => {"
          " const root = await navigator.storage.getDirectory();"
          " return root.getFileHandle(options.suggestedName, {create: true}); }")
    s.choose(env.fixture.package)
    b.click("#notice-yes")
    s.state("locked")
    check(s.unlock(PASSWORD) == "open", s.status())
    row = next(i for i, r in enumerate(s.rows()) if "text.txt" in r)
    check(s.save_row(row) == "saved", s.status())
    digest = b.run_async(
        "const done = arguments[arguments.length - 1];"
        "navigator.storage.getDirectory().then(r => r.getFileHandle('text.txt'))"
        ".then(h => h.getFile()).then(f => f.arrayBuffer())"
        ".then(a => crypto.subtle.digest('SHA-256', a))"
        ".then(d => done([...new Uint8Array(d)].map(x => x.toString(16).padStart(2, '0')).join('')))"
        ".catch(e => done(String(e)))")
    check(digest == hashlib.sha256(env.fixture.files["Bilder/text.txt"]).hexdigest(), digest)


CASES = {
    "sdfpack-package": case_sdfpack_package,
    "wrong-password": case_wrong_password,
    "notice-no": case_notice_no,
    "damaged-cut": damaged_case("cut.sdf", "cut.txt"),
    "damaged-checksum": damaged_case("zeroed.sdf", "zeroed.txt"),
    "damaged-longer": damaged_case("long.sdf", "sized.txt"),
    "damaged-shorter": damaged_case("short.sdf", "sized.txt"),
    "trailing-bytes": case_trailing_bytes,
    "hostile-names": case_hostile_names,
    "folded-names": case_folded_names,
    "deep-names": case_deep_names,
    "many-entries": case_many_entries,
    "picture-bomb": case_picture_bomb,
    "not-a-package": case_not_a_package,
    "cut-download": case_cut_download,
    "localhost-picker": case_localhost_picker,
    "helper-faults": case_helper_faults,
    "zip-tools": case_zip_tools,
    "sizes": case_sizes,
    "widths": case_widths,
    "signed": case_signed,
}


class Env:
    pass


def run_case(case, label, session, env, artifacts):
    """Runs one case and prints its line; a failure leaves a screenshot in artifacts. True when
    it passed."""
    started = time.time()
    try:
        case(session, env)
        print(f"ok    {label} ({time.time() - started:.1f}s)")
        return True
    except Exception as e:
        print(f"FAIL  {label}: {e}")
        if not isinstance(e, AssertionError):
            traceback.print_exc()
        try:
            session.browser.screenshot(os.path.join(artifacts, f"failed-{label.replace(' ', '-')}.png"))
        except Exception:
            pass
        return False
    finally:
        sys.stdout.flush()


def main():
    engine, page, sdfpack, fixtures, artifacts = sys.argv[1:6]
    chosen = sys.argv[6:] or list(CASES)
    env = Env()
    env.fixtures = fixtures
    env.artifacts = artifacts
    os.makedirs(artifacts, exist_ok=True)
    work = tempfile.mkdtemp(prefix="sdf-web-")
    passed = failed = 0
    session = env.server = None
    try:
        write(os.path.join(fixtures, "stub.exe"), b"MZ no package here" * 100)
        env.work = work
        env.sdfpack = os.path.abspath(sdfpack)
        env.decryptor = os.path.abspath(os.path.join(fixtures, "decryptor.exe"))
        env.fixture = Fixture(work, env.sdfpack, env.decryptor)
        env.server = Server(os.path.dirname(os.path.abspath(page)))
        downloads = os.path.join(work, "downloads")
        os.makedirs(downloads)
        session = Session("file://" + os.path.abspath(page), downloads, engine)
        for name in chosen:
            if run_case(CASES[name], name, session, env, artifacts):
                passed += 1
            else:
                failed += 1
    finally:
        if session:
            session.browser.quit()
        if env.server:
            env.server.stop()
        shutil.rmtree(work, ignore_errors=True)
    print(f"{engine}: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
