// The maker worker's messages. The chosen files are mounted under /in with their paths as
// chosen (folders included) and the picture and description under /extra; then one call
// makes the package (web/maker/make.cpp), whose bytes leave through Module.sdfHost.

function sdfAnswer(pointer) {
  return JSON.parse(UTF8ToString(pointer));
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
    var decryptor = Module._malloc(m.decryptor.length);
    HEAPU8.set(m.decryptor, decryptor);
    var answer = sdfAnswer(Module.ccall('sdf_make', 'number',
        ['string', 'string', 'string', 'string', 'string', 'string', 'number', 'number', 'string', 'number', 'number', 'string'],
        [m.tops.join('\n'), m.run || '', m.picture ? '/extra/picture' : '',
         m.description ? '/extra/description' : '', m.notice || '', m.title || '',
         m.english ? 1 : 0, m.setup ? 1 : 0, m.password, decryptor, m.decryptor.length, m.output]));
    Module._free(decryptor);
    postMessage({ type: 'made', answer: answer });
  },
};

var sdfQueue = sdfReady;

onmessage = function (event) {
  sdfQueue = sdfQueue.then(function () {
    return sdfHandlers[event.data.type](event.data);
  }).catch(function (e) {
    postMessage({ type: 'failed', detail: String(e) });
  });
};
