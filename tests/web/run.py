"""The browser reader in headless Chromium, driven as a user would: choose the file, answer the
notice, type the password, save, and then look at what landed in the download folder.

usage: run.py PAGE SDFPACK FIXTURES ARTIFACTS [CASE...]
PAGE is the built sdf-reader.html, FIXTURES the output of sdf_web_fixtures; screenshots go
to ARTIFACTS. Every case runs from a file:// page; the localhost ones from a static server
that this script starts and stops. One line per case, then the count."""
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
       rb"Zweite Zeile mit \'e4 und \u8364?.}")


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

    def __init__(self, page_url, downloads):
        self.page_url = page_url
        self.downloads = downloads
        self.browser = Browser(downloads)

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
            busy = [f for f in os.listdir(self.downloads) if f.endswith(".crdownload")]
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


def zip_members(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        check(archive.testzip() is None, "a zip member fails its CRC")
        return {i.filename: archive.read(i) for i in archive.infolist()}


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
    description = b.run("return document.getElementById('description').textContent")
    check("Willkommen! Mehr unter https://example.org/info" in description, description)
    check("Zweite Zeile mit ä und €." in description, description)
    check("Arial" not in description, "the font table is left out")
    links = b.run("return [...document.querySelectorAll('#description a, #link a')]"
                  ".map(a => a.href + ' ' + a.textContent)")
    check(links == ["https://example.org/info https://example.org/info",
                    "https://example.org/ Zur Webseite"], links)
    check(b.wait_for("const p = document.getElementById('picture');"
                     "return p.complete && p.naturalWidth"), "the picture shows")
    check(b.run("return document.getElementById('picture').naturalWidth") == 96, "picture width")
    rows = s.rows()
    check(len(rows) == len(env.fixture.files), rows)
    check(any("Dokumente/Brief an Jürgen.txt" in r for r in rows), rows)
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
    """No to the notice closes the file, as the window does."""
    s.load()
    s.choose(env.fixture.package)
    s.browser.click("#notice-no")
    s.state("choose")
    check(s.browser.run("return document.getElementById('package').hidden"), "closed")


def damaged_case(fixture_name, damaged_entry):
    def case(s, env):
        s.load()
        s.choose(os.path.join(env.fixtures, fixture_name), expect="locked")
        check(s.unlock("secret") == "open", s.status())
        s.clear_downloads()
        check(s.save_all() == "failed", "a damaged entry fails the zip")
        check("damaged" in s.status() and damaged_entry in s.status(), s.status())
        time.sleep(0.5)
        check(os.listdir(s.downloads) == [], f"nothing delivered: {os.listdir(s.downloads)}")
        # The sound entry beside it still saves.
        check(s.save_row(0) == "saved", s.status())
        check(s.downloaded("sound.txt").startswith(b"line 0 of"), "sound entry")
    case.__doc__ = f"{fixture_name}: the damaged entry is refused, nothing of it is saved"
    return case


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
    "hostile-names": case_hostile_names,
    "picture-bomb": case_picture_bomb,
    "not-a-package": case_not_a_package,
    "localhost-picker": case_localhost_picker,
}


class Env:
    pass


def main():
    page, sdfpack, fixtures, artifacts = sys.argv[1:5]
    chosen = sys.argv[5:] or list(CASES)
    env = Env()
    env.fixtures = fixtures
    env.artifacts = artifacts
    os.makedirs(artifacts, exist_ok=True)
    work = tempfile.mkdtemp(prefix="sdf-web-")
    passed = failed = 0
    session = env.server = None
    try:
        write(os.path.join(fixtures, "stub.exe"), b"MZ no package here" * 100)
        env.fixture = Fixture(work, os.path.abspath(sdfpack),
                              os.path.abspath(os.path.join(fixtures, "decryptor.exe")))
        env.server = Server(os.path.dirname(os.path.abspath(page)))
        downloads = os.path.join(work, "downloads")
        os.makedirs(downloads)
        session = Session("file://" + os.path.abspath(page), downloads)
        for name in chosen:
            started = time.time()
            try:
                CASES[name](session, env)
                passed += 1
                print(f"ok    {name} ({time.time() - started:.1f}s)")
            except Exception as e:
                failed += 1
                print(f"FAIL  {name}: {e}")
                if not isinstance(e, AssertionError):
                    traceback.print_exc()
                try:
                    session.browser.screenshot(os.path.join(artifacts, f"failed-{name}.png"))
                except Exception:
                    pass
            sys.stdout.flush()
    finally:
        if session:
            session.browser.quit()
        if env.server:
            env.server.stop()
        shutil.rmtree(work, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
