// The maker worker's messages. The chosen files are mounted under /in with their paths as
// chosen (folders included) and the picture and description under /extra; then one call
// makes the package (web/maker/make.cpp), whose bytes leave through Module.sdfHost.

function sdfAnswer(pointer) {
  return JSON.parse(UTF8ToString(pointer));
}

function sdfCString(text) {
  var size = lengthBytesUTF8(text) + 1;
  var pointer = Module._malloc(size);
  stringToUTF8(text, pointer, size);
  return pointer;
}

function sdfMount(where, blobs) {
  FS.mkdir(where);
  FS.mount(WORKERFS, { blobs: blobs }, where);
}

var sdfHandlers = {
  generate: function (message) {
    postMessage({ type: 'generated', answer: sdfAnswer(Module.ccall('sdf_generate_password', 'number', ['number'], [message.bits])) });
  },
  make: function (message) {
    var m = message;
    sdfMount('/in', m.files.map(function (f) { return { name: f.path, data: f.file }; }));
    var extra = [];
    if (m.picture) extra.push({ name: 'picture', data: m.picture });
    if (m.description) extra.push({ name: 'description', data: m.description });
    sdfMount('/extra', extra);
    // Not ccall: its arguments live on the stack, which it gives back as soon as the call
    // returns, and a call that suspends returns at once (a promise).
    var decryptor = Module._malloc(m.decryptor.length);
    HEAPU8.set(m.decryptor, decryptor);
    var texts = [m.tops.join('\n'), m.run || '', m.picture ? '/extra/picture' : '',
      m.description ? '/extra/description' : '', m.notice || '', m.title || '', m.password, m.output]
      .map(sdfCString);
    var make = wasmTable.get(Module._sdf_make_function());
    if (sdfSuspends) make = WebAssembly.promising(make);
    return Promise.resolve(make(texts[0], texts[1], texts[2], texts[3], texts[4], texts[5],
      m.english ? 1 : 0, m.setup ? 1 : 0, texts[6], decryptor, m.decryptor.length, texts[7]))
      .then(function (pointer) {
        var answer = sdfAnswer(pointer);
        texts.forEach(function (p) { Module._free(p); });
        Module._free(decryptor);
        postMessage({ type: 'made', answer: answer });
      });
  },
};

// WORKERFS asks FileReaderSync for every read, and the C++ streams read 2 KiB at a time, so
// that a file read cost a call per 2 KiB (most of the making's time). One window of the file
// being read, 4 MiB ahead, serves the small reads; only one is kept.
var sdfWindow = { node: null, start: 0, bytes: new Uint8Array(0) };

function sdfReadAhead(stream, buffer, offset, length, position) {
  var node = stream.node;
  if (position >= node.size) return 0;
  var got = Math.min(length, node.size - position);
  var w = sdfWindow;
  if (w.node !== node || position < w.start || position + got > w.start + w.bytes.length) {
    var end = Math.min(node.size, position + Math.max(got, 4 << 20));
    w = sdfWindow = { node: node, start: position,
      bytes: new Uint8Array(WORKERFS.reader.readAsArrayBuffer(node.contents.slice(position, end))) };
  }
  buffer.set(w.bytes.subarray(position - w.start, position - w.start + got), offset);
  return got;
}

var sdfQueue = sdfReady.then(function () {
  WORKERFS.stream_ops.read = sdfReadAhead;
});

onmessage = function (event) {
  // The page's answers to writes come while a making waits for them.
  if (event.data.type === 'written') {
    Module.sdfHost.written(event.data.count, event.data.buffer);
    return;
  }
  sdfQueue = sdfQueue.then(function () {
    return sdfHandlers[event.data.type](event.data);
  }).catch(function (e) {
    postMessage({ type: 'failed', detail: String(e) });
  });
};
