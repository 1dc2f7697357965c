"""The maker page's memory while it makes a package of one large file through the save-file
picker's path (Chromium, the picker's file on the origin's private file system), sampled every
50 ms: the resident size of the renderer that holds the page and its worker (the largest of
this browser's renderers; other browsers on the machine are not counted), and its private part
(anonymous and shared-memory pages, without the mapped program), at rest and at the peak. Ends
with status 1 when the page's peak is past the bound: the page should stay bounded, whatever
the input.

usage: bench/web_maker_memory.py [MiB [BOUND_MiB]]   (1024 and 256 by default; needs
                                                      build/web/sdf-maker.html)"""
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


def descendants(root):
    children = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(pid))
    found, todo = [], [root]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def renderers(root):
    """{pid: (resident, private)} in bytes of the Chromium renderers under root."""
    sizes = {}
    for pid in descendants(root):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"--type=renderer" not in f.read():
                    continue
            fields = {}
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    name, _, value = line.partition(":")
                    if name in ("VmRSS", "RssAnon", "RssShmem"):
                        fields[name] = int(value.split()[0]) * 1024
            sizes[pid] = (fields["VmRSS"], fields["RssAnon"] + fields["RssShmem"])
        except (OSError, KeyError):
            continue
    return sizes


def main():
    mib = int(sys.argv[1]) if len(sys.argv) > 1 else 1024
    bound = int(sys.argv[2]) if len(sys.argv) > 2 else 256
    page = os.path.abspath("build/web/sdf-maker.html")
    work = tempfile.mkdtemp(prefix="sdf-maker-memory-")
    big = os.path.join(work, "gross.bin")
    with open(big, "wb") as f:
        for _ in range(mib):
            f.write(os.urandom(1 << 20))
    server = Server(os.path.dirname(page))
    session = Session(server.url + os.path.basename(page), work, "chromium")
    b = session.browser
    peaks = {}  # pid -> [resident, private]
    done = threading.Event()

    def sample():
        while not done.is_set():
            for pid, sizes in renderers(b.process.pid).items():
                peak = peaks.setdefault(pid, [0, 0])
                peaks[pid] = [max(p, s) for p, s in zip(peak, sizes)]
            time.sleep(0.05)

    try:
        session.load(blob_saving=False)
        b.run(PICKER)
        b.type("#files", big)
        b.type("#password", "x")
        b.type("#password2", "x")
        b.click("#accept-unrated")
        b.run("document.getElementById('output').value = 'gross.exe'")
        idle = renderers(b.process.pid)
        sampler = threading.Thread(target=sample)
        sampler.start()
        started = time.time()
        b.click("#make")
        state = session.state("made", "failed", timeout=3600)
        done.set()
        sampler.join()
        pid = max(peaks, key=lambda p: peaks[p][0])
        rest = idle.get(pid, (0, 0))
        peak = peaks[pid]
        print(f"{mib} MiB input: {state} in {time.time() - started:.0f} s ({session.status()})")
        print(f"page's renderer: resident {rest[0] >> 20} MiB at rest, peak {peak[0] >> 20} MiB "
              f"(+{(peak[0] - rest[0]) >> 20}); private {rest[1] >> 20} MiB at rest, peak "
              f"{peak[1] >> 20} MiB (+{(peak[1] - rest[1]) >> 20}); bound {bound} MiB")
        return 0 if state == "made" and peak[0] <= bound << 20 else 1
    finally:
        done.set()
        session.browser.quit()
        server.stop()
        for name in os.listdir(work):
            os.remove(os.path.join(work, name))
        os.rmdir(work)


if __name__ == "__main__":
    sys.exit(main())
