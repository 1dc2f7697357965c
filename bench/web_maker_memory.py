"""The maker page's memory while it makes a package of one large file through the save-file
picker's path (Chromium, the picker's file on the origin's private file system): the peak
resident size of the browser's renderer processes, sampled every 50 ms, against the input's
size. The page should stay bounded, whatever the input.

usage: bench/web_maker_memory.py [MiB]      (1024 by default; needs build/web/sdf-maker.html)"""
import os
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from run import Server, Session  # noqa: E402

PICKER = ("window.showSaveFilePicker = async (options) => {"
          " const root = await navigator.storage.getDirectory();"
          " return root.getFileHandle(options.suggestedName, {create: true}); }")


def renderers():
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read()
            if b"chromium" in command and b"--type=renderer" in command:
                with open(f"/proc/{pid}/status") as f:
                    for line in f:
                        if line.startswith("VmRSS:"):
                            yield int(line.split()[1]) * 1024
        except OSError:
            continue


def main():
    mib = int(sys.argv[1]) if len(sys.argv) > 1 else 1024
    page = os.path.abspath("build/web/sdf-maker.html")
    work = tempfile.mkdtemp(prefix="sdf-maker-memory-")
    big = os.path.join(work, "gross.bin")
    with open(big, "wb") as f:
        for _ in range(mib):
            f.write(os.urandom(1 << 20))
    server = Server(os.path.dirname(page))
    session = Session(server.url + os.path.basename(page), work, "chromium")
    b = session.browser
    peak = [0, 0]
    done = threading.Event()

    def sample():
        while not done.is_set():
            sizes = list(renderers())
            peak[0] = max(peak[0], sum(sizes))
            peak[1] = max([peak[1]] + sizes)
            time.sleep(0.05)

    try:
        session.load(blob_saving=False)
        b.run(PICKER)
        b.type("#files", big)
        b.type("#password", "x")
        b.type("#password2", "x")
        b.click("#accept-unrated")
        b.run("document.getElementById('output').value = 'gross.exe'")
        idle = sum(renderers())
        sampler = threading.Thread(target=sample)
        sampler.start()
        started = time.time()
        b.click("#make")
        state = session.state("made", "failed", timeout=3600)
        done.set()
        sampler.join()
        print(f"{mib} MiB input: {state} in {time.time() - started:.0f} s; renderers' resident size "
              f"idle {idle >> 20} MiB, peak {peak[0] >> 20} MiB in all, {peak[1] >> 20} MiB in one "
              f"({session.status()})")
    finally:
        done.set()
        session.browser.quit()
        server.stop()
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        os.rmdir(work)


if __name__ == "__main__":
    main()
