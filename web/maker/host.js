// The maker worker's side of the platform layer (os/wasm): the one file the module creates is
// the package, and every write goes to the page at its position, since the writer goes back
// to finish each entry's header. Nothing of the package stays in the worker.

var sdfReady = new Promise(function (resolve) {
  Module.onRuntimeInitialized = resolve;
});

Module.sdfHost = {
  output: null,  // {position, size} of the package being written
  lastPercent: -1,

  open: function () { return -1; },
  read: function () { return 0; },
  create: function () {
    this.output = { position: 0, size: 0 };
    return 0;
  },
  write: function (handle, pointer, count) {
    var out = this.output;
    if (handle !== 0 || !out) return 0;
    var bytes = HEAPU8.slice(pointer, pointer + count);
    postMessage({ type: 'write', at: out.position, bytes: bytes }, [bytes.buffer]);
    out.position += count;
    out.size = Math.max(out.size, out.position);
    return count;
  },
  seek: function (handle, offset, origin) {
    var out = this.output;
    if (handle !== 0 || !out) return -1;
    var target = (origin === 0 ? 0 : origin === 1 ? out.position : out.size) + offset;
    if (target < 0) return -1;
    out.position = target;
    return target;
  },
  setEnd: function (handle) {
    var out = this.output;
    if (handle !== 0 || !out) return 0;
    out.size = out.position;
    postMessage({ type: 'end', at: out.position });
    return 1;
  },
  close: function () {},
  progress: function (done, total) {
    var percent = total > 0 ? Math.floor(done * 100 / total) : 100;
    if (percent === this.lastPercent) return;
    this.lastPercent = percent;
    postMessage({ type: 'progress', percent: percent });
  },
};
