// The maker worker's side of the platform layer (os/wasm): the one file the module creates is
// the package, and every write goes to the page at its position, since the writer goes back
// to finish each entry's header. Nothing of the package stays in the worker.
//
// The writer is synchronous, the page's file is not: where the engine can suspend WebAssembly
// on a promise (WebAssembly.Suspending), a write that finds InFlight bytes not yet written
// waits for the page to catch up, so that a slow disk never lets the package pile up in
// memory. The page hands each written buffer back, and the next writes reuse it.

var sdfReady = new Promise(function (resolve) {
  Module.onRuntimeInitialized = resolve;
});

var sdfSuspends = typeof WebAssembly.Suspending === 'function';

// The write import suspends; sdf_make, which reaches it, returns a promise (worker.js). The
// import's name is minified: it is found as the function it is.
if (sdfSuspends) {
  Module.instantiateWasm = function (imports, receive) {
    Object.values(imports).forEach(function (module) {
      Object.keys(module).forEach(function (name) {
        if (module[name] === HostWrite) module[name] = new WebAssembly.Suspending(HostWrite);
      });
    });
    WebAssembly.instantiate(getBinary(wasmBinaryFile), imports).then(function (result) {
      receive(result.instance, result.module);
    });
    return {};
  };
}

Module.sdfHost = {
  InFlight: 8 << 20,
  output: null,  // {position, size} of the package being written
  lastPercent: -1,
  waiting: 0,    // bytes posted and not yet written by the page
  resume: null,  // ends the suspended write once the page caught up
  spare: [],     // ArrayBuffers the page gave back

  open: function () { return -1; },
  read: function () { return 0; },
  create: function () {
    this.output = { position: 0, size: 0 };
    return 0;
  },
  write: function (handle, pointer, count) {
    var out = this.output;
    if (handle !== 0 || !out) return 0;
    var buffer = this.spare.pop();
    if (!buffer || buffer.byteLength < count) buffer = new ArrayBuffer(Math.max(count, 1 << 20));
    var bytes = new Uint8Array(buffer, 0, count);
    bytes.set(HEAPU8.subarray(pointer, pointer + count));
    postMessage({ type: 'write', at: out.position, bytes: bytes }, [buffer]);
    out.position += count;
    out.size = Math.max(out.size, out.position);
    this.waiting += count;
    if (!sdfSuspends || this.waiting < this.InFlight) return count;
    var host = this;
    return new Promise(function (resolve) {
      host.resume = function () { resolve(count); };
    });
  },
  // The page's answer to each write: its size, and the buffer when the page keeps no view of it.
  written: function (count, buffer) {
    this.waiting -= count;
    if (buffer && this.spare.length < 4) this.spare.push(buffer);
    if (this.resume && this.waiting <= this.InFlight / 2) {
      var resume = this.resume;
      this.resume = null;
      resume();
    }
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
