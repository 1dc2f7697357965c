"""The maker page in headless Chromium or Firefox ESR: a package made in the page from a nested
folder with umlaut names, a picture, a description and a notice must be the bytes sdfpack makes
of the same inputs and password, extract byte-equal with sdfx, and read back in the reader page.

usage: maker.py ENGINE MAKER READER SDFPACK SDFX DECRYPTOR ARTIFACTS [CASE...]
DECRYPTOR is the Windows build's decryptor, the one the maker page carries."""
import base64
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

from run import PASSWORD, RTF, Session, bitmap, check, run, run_case, tree, write

# Files of several chunks (1 MiB each), random ones that the writer stores after trying to
# deflate them (it goes back and writes them again), empty ones, and names that Windows-1252
# holds but ASCII does not.
FILES = {
    "Projekt/Grüße an Jürgen.txt": "Viele Grüße aus Köln und Übersee.\n".encode() * 2000,
    "Projekt/Bücher/Übersicht.txt": b"".join(b"Zeile %d der \xc3\x9cbersicht\n" % i for i in range(120000)),
    "Projekt/Bücher/leer.txt": b"",
    "Projekt/Bilder/rauschen.bin": os.urandom((2 << 20) + 5),
    "Projekt/Bilder/klein.bin": os.urandom(100),
    "Projekt/setup.exe": b"MZ not really a program",
}
NOTICE = "Nur für den Empfänger: bitte nicht weitergeben."


class Inputs:
    """The folder on disk for sdfpack and the same files for the page."""

    def __init__(self, work):
        self.work = work
        self.root = os.path.join(work, "in")
        for name, data in FILES.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            write(path, data)
        self.picture = os.path.join(work, "bild.bmp")
        write(self.picture, bitmap(420, 90))  # wider than the box: fitted and padded
        self.description = os.path.join(work, "about.rtf")
        write(self.description, RTF)
        write(os.path.join(work, "pw"), PASSWORD.encode() + b"\n")


def hand_over(b, files):
    """Gives the page the files as a dropped folder would, paths kept."""
    encoded = {name: base64.b64encode(data).decode() for name, data in files.items()}
    b.run("const given = arguments[0]; window.sdfMakerAdd(Object.keys(given).map((path) => {"
          " const text = atob(given[path]); const bytes = new Uint8Array(text.length);"
          " for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);"
          " return {path, file: new File([bytes], path.split('/').pop())}; }))", encoded)


def fill_in(s, env, run_file="", password=PASSWORD):
    b = s.browser
    hand_over(b, FILES)
    b.type("#password", password)
    b.type("#password2", password)
    b.type("#picture", env.inputs.picture)
    b.type("#description", env.inputs.description)
    b.type("#notice", NOTICE)
    b.run("document.getElementById('language').value = 'de'")
    if run_file:
        b.run("document.getElementById('setup').checked = true;"
              "document.getElementById('run').value = arguments[0]", run_file)


def sdfpack_package(env, name, *more):
    out = os.path.join(env.work, "sdfpack", name)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    if os.path.exists(out):
        os.remove(out)
    run([env.sdfpack, "--decryptor", env.decryptor, "-o", out, "--password-file", "../pw",
         "--weak-password", "--language", "de", "--picture", "../bild.bmp",
         "--description", "../about.rtf", "--notice", NOTICE, *more, "Projekt"], cwd=env.inputs.root)
    with open(out, "rb") as f:
        return f.read()


def make_in_page(s, env, name, run_file=""):
    s.load(env.maker)
    fill_in(s, env, run_file)
    s.browser.run("document.getElementById('output').value = arguments[0]", name)
    s.browser.click("#accept-unrated")
    s.browser.click("#make")
    check(s.state("made", "failed") == "made", s.status())


def check_extracts(env, package):
    out = tempfile.mkdtemp(dir=env.work)
    subprocess.run([env.sdfx, "extract", "--password-file", os.path.join(env.work, "pw"), package,
                    "-o", out], check=True, stdout=subprocess.DEVNULL)
    got = tree(out)
    check(got == FILES, f"sdfx extracted {sorted(got)}, not the files given")


def case_same_bytes(s, env):
    """The page's package is sdfpack's, byte for byte, and holds the files given."""
    s.clear_downloads()
    make_in_page(s, env, "Paket für Anna.exe", run_file="Projekt/setup.exe")
    s.browser.screenshot(os.path.join(env.artifacts, "maker-made.png"))
    made = s.downloaded("Paket für Anna.exe")
    expected = sdfpack_package(env, "Paket für Anna.exe", "--setup", "--run", "Projekt/setup.exe")
    check(len(made) == len(expected) and made == expected,
          f"page made {len(made)} bytes, sdfpack {len(expected)}; first difference at "
          f"{next((i for i, (x, y) in enumerate(zip(made, expected)) if x != y), min(len(made), len(expected)))}")
    package = os.path.join(env.work, "made.exe")
    write(package, made)
    check_extracts(env, package)
    env.made = package


def case_reads_back(s, env):
    """The reader page opens what the maker page made: notice, password, every file."""
    if not getattr(env, "made", None):
        case_same_bytes(s, env)
    s.load(env.reader)
    s.choose(env.made)
    check(NOTICE in s.browser.run("return document.getElementById('notice-text').textContent"), "notice")
    s.browser.click("#notice-yes")
    s.state("locked")
    check(s.unlock(PASSWORD) == "open", s.status())
    names = s.browser.run("return [...document.querySelectorAll('#entries tbody tr td:first-child')]"
                          ".map((c) => c.textContent)")
    check(sorted(n.replace("\\", "/") for n in names) == sorted(FILES), f"reader lists {names}")
    check(s.browser.run("return !document.getElementById('picture').hidden"), "no picture shown")


def case_refusals(s, env):
    """What the page refuses before anything is written: a typed password not accepted unrated,
    differing passwords, and a name Windows-1252 cannot store (sdfpack's rule, naming it)."""
    b = s.browser
    s.load(env.maker)
    hand_over(b, {"Ordner/a.txt": b"a"})
    b.type("#password", PASSWORD)
    b.type("#password2", PASSWORD)
    b.click("#make")
    check("rate" in s.status() or "bewerten" in s.status(), s.status())
    b.run("document.getElementById('password2').value = 'anders'")
    b.click("#accept-unrated")
    b.click("#make")
    check("differ" in s.status() or "verschieden" in s.status(), s.status())
    s.clear_downloads()
    b.run("document.getElementById('password2').value = arguments[0]", PASSWORD)
    hand_over(b, {"Ordner/Привет.txt": b"b"})
    b.click("#make")
    check(s.state("failed", "made") == "failed" and "Привет" in s.status(), s.status())
    check(os.listdir(s.downloads) == [], f"a refused package left {os.listdir(s.downloads)}")


def case_generated_password(s, env):
    """A generated password is shown with its randomness and opens the package it made."""
    b = s.browser
    s.load(env.maker)
    hand_over(b, {"Ordner/a.txt": b"Inhalt " * 100})
    b.click("#generate")
    b.wait_for("return document.getElementById('generated').textContent !== ''")
    shown = b.run("return document.getElementById('generated').textContent")
    password = shown.split(" ")[0]
    # 80 bits asked for: five groups of four, 99 bits, as sdfpack --generate-password says.
    check(len(password) == 24 and "99" in shown, shown)
    # Changed by hand it is a typed password again, which the page cannot rate.
    b.run("for (const id of ['password', 'password2']) document.getElementById(id).value += 'x'")
    b.click("#make")
    check(s.state("choose", "made", "failed") == "choose" and ("rate" in s.status() or "bewerten" in s.status()),
          s.status())
    b.run("for (const id of ['password', 'password2']) document.getElementById(id).value = arguments[0]", password)
    s.clear_downloads()
    b.run("document.getElementById('output').value = 'zufall.exe'")
    b.click("#make")
    check(s.state("made", "failed") == "made", s.status())
    package = os.path.join(env.work, "zufall.exe")
    write(package, s.downloaded("zufall.exe"))
    write(os.path.join(env.work, "pw-generated"), password.encode() + b"\n")
    out = tempfile.mkdtemp(dir=env.work)
    subprocess.run([env.sdfx, "extract", "--password-file", os.path.join(env.work, "pw-generated"),
                    package, "-o", out], check=True, stdout=subprocess.DEVNULL)
    check(tree(out) == {"Ordner/a.txt": b"Inhalt " * 100}, "generated password's package")


PRIVATE_PICKER = ("window.showSaveFilePicker = async (options) => {"
                  " const root = await navigator.storage.getDirectory();"
                  " return root.getFileHandle(options.suggestedName, {create: true}); }")


def case_picker(s, env):
    """Through the save-file picker (Chromium; here onto the origin's private file system) the
    package is written at the writer's positions and is the same bytes; also where the engine
    cannot suspend WebAssembly (the worker then writes without waiting for the file)."""
    b = s.browser
    expected = sdfpack_package(env, "picker.exe")
    for suspends in (True, False):
        s.load(env.maker_url, blob_saving=False)
        b.run(PRIVATE_PICKER)
        if not suspends:
            b.run("const source = document.getElementById('worker-source');"
                  "source.textContent = 'delete WebAssembly.Suspending;' + source.textContent")
        fill_in(s, env)
        b.run("document.getElementById('output').value = 'picker.exe'")
        b.click("#accept-unrated")
        b.click("#make")
        check(s.state("made", "failed") == "made", s.status())
        encoded = b.run_async("const done = arguments[0]; navigator.storage.getDirectory()"
                              ".then((root) => root.getFileHandle('picker.exe')).then((h) => h.getFile())"
                              ".then((f) => f.arrayBuffer()).then((a) => { let s = ''; const u = new Uint8Array(a);"
                              " for (let i = 0; i < u.length; i += 8192) s += String.fromCharCode.apply(null, u.subarray(i, i + 8192));"
                              " done(btoa(s)); })")
        check(base64.b64decode(encoded) == expected,
              f"picker's bytes differ from sdfpack's ({'suspending' if suspends else 'unchecked'} writes)")


# A picker whose file takes no write until the test releases it: a disk that does not keep up.
STALLED_PICKER = ("window.sdfRelease = null; window.showSaveFilePicker = async (options) => {"
                  " const root = await navigator.storage.getDirectory();"
                  " const handle = await root.getFileHandle(options.suggestedName, {create: true});"
                  " const gate = new Promise((resolve) => { window.sdfRelease = resolve; });"
                  " return {remove: () => handle.remove(), createWritable: async () => {"
                  " const w = await handle.createWritable();"
                  " return {write: async (c) => { await gate; return w.write(c); },"
                  " truncate: (n) => w.truncate(n), close: () => w.close(), abort: () => w.abort()}; }}; }")


def case_slow_disk(s, env):
    """While the chosen file takes no writes the making waits, instead of reading on and keeping
    what it cannot write; once the file takes them, the package is sdfpack's bytes."""
    b = s.browser
    folder = os.path.join(env.work, "slow")
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "rauschen.bin"), os.urandom(32 << 20))
    s.load(env.maker_url, blob_saving=False)
    b.run(STALLED_PICKER)
    b.type("#files", os.path.join(folder, "rauschen.bin"))
    b.type("#password", PASSWORD)
    b.type("#password2", PASSWORD)
    b.click("#accept-unrated")
    b.run("document.getElementById('language').value = 'de';"
          "document.getElementById('output').value = 'langsam.exe'")
    b.click("#make")
    b.wait_for("return window.sdfRelease !== null")
    # Unchecked, the 32 MiB are read through in about a second; held, the worker stops after
    # the few MiB it may have on the way.
    time.sleep(3)
    percent = b.run("return document.getElementById('progress').value")
    b.run("document.getElementById('progress').scrollIntoView()")
    b.screenshot(os.path.join(env.artifacts, "maker-waiting.png"))
    b.run("window.sdfRelease()")
    check(s.state("made", "failed") == "made", s.status())
    check(percent < 50, f"the making read {percent}% of the input while nothing was written")
    digest = b.run_async("const done = arguments[0]; navigator.storage.getDirectory()"
                         ".then((root) => root.getFileHandle('langsam.exe')).then((h) => h.getFile())"
                         ".then((f) => f.arrayBuffer()).then((a) => crypto.subtle.digest('SHA-256', a))"
                         ".then((d) => done([...new Uint8Array(d)].map((x) => x.toString(16).padStart(2, '0')).join('')))")
    out = os.path.join(env.work, "sdfpack", "langsam.exe")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    run([env.sdfpack, "--decryptor", env.decryptor, "-o", out, "--password-file", "../pw",
         "--weak-password", "--language", "de", "--overwrite", "rauschen.bin"], cwd=folder)
    with open(out, "rb") as f:
        check(digest == hashlib.sha256(f.read()).hexdigest(), "the waiting making's bytes differ from sdfpack's")


def case_cancel(s, env):
    """Cancel while making leaves no file: no download, and no file where the picker put it."""
    b = s.browser
    for picker in [False, True] if s.engine == "chromium" else [False]:
        s.clear_downloads()
        s.load(env.maker_url, blob_saving=not picker)
        if picker:
            b.run(PRIVATE_PICKER)
        # 128 MiB of random bytes, made in the page: several seconds of making, cancelled midway.
        b.run("const bytes = new Uint8Array(128 << 20);"
              "for (let i = 0; i < bytes.length; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));"
              "window.sdfMakerAdd([{path: 'gross/rauschen.bin', file: new File([bytes], 'rauschen.bin')}])")
        b.type("#password", PASSWORD)
        b.type("#password2", PASSWORD)
        b.click("#accept-unrated")
        b.run("document.getElementById('output').value = 'gross.exe'")
        b.click("#make")
        b.wait_for("return document.getElementById('progress').value > 5")
        b.click("#cancel")
        check(s.state("cancelled", "made", "failed") == "cancelled", s.status())
        time.sleep(1)
        check(os.listdir(s.downloads) == [], f"cancelled, yet downloaded {os.listdir(s.downloads)}")
        if picker:
            names = b.run_async("const done = arguments[0]; navigator.storage.getDirectory().then(async (root) => {"
                                " const names = []; for await (const name of root.keys()) names.push(name); done(names); })")
            check("gross.exe" not in names, f"cancelled, yet the picker's file stays: {names}")


def case_keep(s, env):
    """For the decryptor's end-to-end case (tests/e2e/cases_webmaker.sh): a package made in the
    page with SDF_MAKER_PASSWORD, kept in SDF_MAKER_KEEP with the files that went in (in/)."""
    keep = os.environ["SDF_MAKER_KEEP"]
    password = os.environ["SDF_MAKER_PASSWORD"]
    s.clear_downloads()
    s.load(env.maker)
    fill_in(s, env, password=password)
    s.browser.run("document.getElementById('output').value = 'webmaker.exe'")
    s.browser.click("#accept-unrated")
    s.browser.click("#make")
    check(s.state("made", "failed") == "made", s.status())
    os.makedirs(keep, exist_ok=True)
    write(os.path.join(keep, "webmaker.exe"), s.downloaded("webmaker.exe"))
    shutil.copytree(env.inputs.root, os.path.join(keep, "in"))


CASES = {
    "same-bytes": case_same_bytes,
    "reads-back": case_reads_back,
    "refusals": case_refusals,
    "generated-password": case_generated_password,
    "cancel": case_cancel,
}
CHROMIUM_CASES = {"picker": case_picker, "slow-disk": case_slow_disk}


class Env:
    pass


def main():
    engine, maker, reader, sdfpack, sdfx, decryptor, artifacts = sys.argv[1:8]
    if engine == "chromium":
        CASES.update(CHROMIUM_CASES)
    chosen = sys.argv[8:] or list(CASES)
    CASES["keep"] = case_keep  # named only
    env = Env()
    env.artifacts = artifacts
    os.makedirs(artifacts, exist_ok=True)
    env.work = tempfile.mkdtemp(prefix="sdf-maker-")
    env.sdfpack, env.sdfx, env.decryptor = (os.path.abspath(p) for p in (sdfpack, sdfx, decryptor))
    env.maker = "file://" + os.path.abspath(maker)
    env.reader = "file://" + os.path.abspath(reader)
    env.made = None
    passed = failed = 0
    session = server = None
    try:
        env.inputs = Inputs(env.work)
        from run import Server
        server = Server(os.path.dirname(os.path.abspath(maker)))
        env.maker_url = server.url + os.path.basename(maker)
        downloads = os.path.join(env.work, "downloads")
        os.makedirs(downloads)
        session = Session(env.maker, downloads, engine)
        for name in chosen:
            if name in CHROMIUM_CASES and name not in CASES:
                print(f"skip  maker {name} (Chromium only: the save-file picker)")
                continue
            if run_case(CASES[name], f"maker {name}", session, env, artifacts):
                passed += 1
            else:
                failed += 1
    finally:
        if session:
            session.browser.quit()
        if server:
            server.stop()
        shutil.rmtree(env.work, ignore_errors=True)
    print(f"{engine} maker: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
