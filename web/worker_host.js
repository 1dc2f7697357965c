// The worker's side of the platform layer (os/wasm) and of the save sink (web/glue), set on
// the module before it starts.
//
// Files: the page hands over a File; reads come from it synchronously through FileReaderSync
// (workers have it), a window of up to ReadAhead bytes at a time, so that the package is never
// held whole in memory. Saves: the bytes the module hands out are posted to the page in batches.

var sdfReady = new Promise(function (resolve) {
  Module.onRuntimeInitialized = resolve;
});

Module.sdfHost = {
  ReadAhead: 4 << 20,
  JumpAhead: 64 << 10,
  files: new Map(),  // name -> Blob
  handles: [],       // handle -> {blob, position, cacheStart, cache}
  reader: null,
  lastPercent: -1,

  open: function (name) {
    var blob = this.files.get(name);
    // Positions are signed 32-bit in the core: a larger file cannot be a package.
    if (!blob || blob.size > 0x7fffffff) return -1;
    this.handles.push({ blob: blob, position: 0, cacheStart: 0, cache: new Uint8Array(0) });
    return this.handles.length - 1;
  },

  read: function (handle, pointer, count) {
    var file = this.handles[handle];
    if (!file) return 0;
    var start = file.position;
    var offset = start - file.cacheStart;
    if (offset < 0 || offset + count > file.cache.length) {
      if (!this.reader) this.reader = new FileReaderSync();
      // A read that goes on where the window ended is streaming contents: read far ahead.
      // One after a jump is the body walker's look at an entry's header: read a little.
      var sequential = start === file.cacheStart + file.cache.length;
      var ahead = sequential ? this.ReadAhead : this.JumpAhead;
      var end = Math.min(file.blob.size, start + Math.max(count, ahead));
      file.cache = start >= end ? new Uint8Array(0)
          : new Uint8Array(this.reader.readAsArrayBuffer(file.blob.slice(start, end)));
      file.cacheStart = start;
      offset = 0;
    }
    var got = Math.max(0, Math.min(count, file.cache.length - offset));
    HEAPU8.set(file.cache.subarray(offset, offset + got), pointer);
    file.position += got;
    return got;
  },

  seek: function (handle, offset, origin) {
    var file = this.handles[handle];
    if (!file) return -1;
    var base = origin === 0 ? 0 : origin === 1 ? file.position : file.blob.size;
    var target = base + offset;
    if (target < 0) return -1;
    file.position = target;
    return target;
  },

  close: function (handle) {
    this.handles[handle] = null;
  },

  lent: null,  // the worker's own bytes of the push in progress, when it lends them
  // The saved bytes go to the page in batches of at least BatchSize: one message and one Blob
  // for each piece the browser inflated would cost more than the bytes themselves.
  BatchSize: 4 << 20,
  batch: [],
  batchBytes: 0,

  // A range of the lent bytes is saved as it is: it goes to the page without another copy.
  passOn: function (offset, count) {
    var chunk = this.lent.subarray(offset, offset + count);
    this.lent = null;
    this.queue(chunk);
  },

  // The module's chunks are copied out into buffers the page has handed back once it made
  // its Blob of them (which copies them): memory in use costs less than fresh memory.
  ChunkSize: 1 << 20,  // the module's most (THostSink::ChunkSize)
  spare: [],
  output: function (pointer, count) {
    var buffer = count <= this.ChunkSize && this.spare.pop();
    var chunk = buffer ? new Uint8Array(buffer, 0, count) : HEAPU8.slice(pointer, pointer + count);
    if (buffer) chunk.set(HEAPU8.subarray(pointer, pointer + count));
    this.queue(chunk);
  },

  reuse: function (buffers) {
    for (var i = 0; i < buffers.length && this.spare.length < 32; ++i) {
      if (buffers[i].byteLength === this.ChunkSize) this.spare.push(buffers[i]);
    }
  },

  queue: function (chunk) {
    this.batch.push(chunk);
    this.batchBytes += chunk.length;
    if (this.batchBytes >= this.BatchSize) this.send();
  },

  // Hands the batch over; every chunk's buffer is its own, or the worker's no longer.
  send: function () {
    if (!this.batch.length) return;
    var chunks = this.batch;
    this.batch = [];
    this.batchBytes = 0;
    postMessage({ type: 'chunks', chunks: chunks }, chunks.map(function (c) { return c.buffer; }));
  },

  drop: function () {
    this.batch = [];
    this.batchBytes = 0;
  },

  progress: function (done, total) {
    var percent = total > 0 ? Math.floor(done * 100 / total) : 100;
    if (percent === this.lastPercent) return;
    this.lastPercent = percent;
    postMessage({ type: 'progress', percent: percent });
  },
};
