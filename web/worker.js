// The worker's messages: the page asks, the module answers (see web/glue/reader.h). Every
// call runs to its end here, so the page stays responsive while a large package is saved.

function sdfCall(name, types, args) {
  var answer = Module.ccall(name, 'number', types, args);
  return JSON.parse(UTF8ToString(answer));
}

var sdfEntryPiece = 500;

var sdfHandlers = {
  open: function (message) {
    Module.sdfHost.files.set('package', message.file);
    var info = sdfCall('sdf_open', ['string'], ['package']);
    var picture = null;
    if (info.ok && info.picture > 0) {
      var at = Module.ccall('sdf_picture', 'number', [], []);
      picture = HEAPU8.slice(at, at + info.picture).buffer;
    }
    postMessage({ type: 'opened', info: info, picture: picture }, picture ? [picture] : []);
  },
  unlock: function (message) {
    var answer = sdfCall('sdf_unlock', ['string'], [message.password]);
    // The workers that help with saving start now, so that they are ready when it begins.
    if (answer.ok) {
      sdfPoolStart();
      sdfAskForHelpers();
    }
    postMessage({ type: 'unlocked', answer: answer });
  },
  // The page asks for the list piece by piece, each when it has shown the one before, so
  // that its own tasks come in between.
  entries: function (message) {
    var entries = sdfCall('sdf_entries', ['number', 'number'], [message.first, sdfEntryPiece]);
    postMessage({ type: 'entries', first: message.first, entries: entries });
  },
  save: function (message) {
    Module.sdfHost.lastPercent = -1;
    Module.sdfHost.drop();
    return sdfSave(message.index, false).then(function (answer) {
      Module.sdfHost.send();
      postMessage({ type: 'saved', answer: answer });
    });
  },
  // The tests choose the AES of every part and whose inflation runs, so that each path meets
  // the damaged packages.
  options: function (message) {
    if (message.aes) sdfAes = message.aes;
    if (message.inflation) sdfInflation = message.inflation;
    // And helpers that never answer or fail at once, given little patience: the save must
    // still end.
    if (message.patience) sdfHelperPatience = message.patience;
    if (message.silentHelpers) sdfSilentHelpers = true;
    if (message.brokenHelpers) sdfBrokenHelpers = true;
    // And how many instances decode small entries (0: none, all on this worker).
    if (message.pool !== undefined) sdfPoolSize = message.pool;
  },
  close: function () {
    sdfKey = null;
    Module.ccall('sdf_close', null, [], []);
    Module.sdfHost.files.clear();
    Module.sdfHost.handles = [];
    postMessage({ type: 'closed' });
  },
};

// One message at a time, a save's included: a close waits until the save has ended.
var sdfQueue = sdfReady;

onmessage = function (event) {
  // Buffers the page has done with come back at once, also while a save runs.
  if (event.data.type === 'buffers') {
    Module.sdfHost.reuse(event.data.buffers);
    return;
  }
  // So do the page's answers about the helpers, which a save may be waiting for.
  if (event.data.type === 'helpers') {
    sdfTakeHelpers(event.data.ports);
    return;
  }
  if (event.data.type === 'helperFailed') {
    sdfHelperSilent();
    return;
  }
  // The ends of the page's channels to the pool's instances; or, in an instance, its own end.
  if (event.data.type === 'pool') {
    if (event.data.ports) sdfPoolPorts = event.data.ports;
    else sdfPoolServe(event.data.port);
    return;
  }
  sdfQueue = sdfQueue.then(function () {
    return sdfHandlers[event.data.type](event.data);
  }).catch(function (e) {
    // Only a fault of the module itself lands here; the page shows it as one.
    postMessage({ type: 'failed', detail: String(e) });
  });
};

// --- saving ----------------------------------------------------------------------------------
// The module names the stored ranges of what is saved; they are read from the file here and
// decrypted by the browser's own AES-CBC (off this thread, several batches in flight) where
// the page runs in a secure context, by the module's otherwise. The module inflates, checks
// and writes them. The browser's AES insists on PKCS#7 padding, which the format has not: each
// batch is given a last block that decrypts to a full padding block, the encryption of an
// empty text with the batch's last cipher block as the IV.

// One call of the browser's AES at most: larger ones cost it more in fresh memory than in
// calls; small parts share one.
var sdfPiece = 512 << 10;
var sdfWindow = 4 << 20;  // one read
var sdfInFlight = 4;  // reads ahead
var sdfInFlightBytes = 4 * sdfWindow;  // decryptions in flight, however many pieces hold them
var sdfSmallInflation = 256 << 10;  // below, a part is inflated by the module
var sdfAes = 'auto';  // the browser's where it can, or 'browser', 'module': which AES decrypts every part
var sdfInflation = 'auto';  // or 'browser', 'module': who inflates what the browser decrypted
var sdfKey = null;  // the unlocked key as the browser's CryptoKey, while a package is open

function sdfBrowserKey() {
  if (!self.crypto || !crypto.subtle) return Promise.resolve(null);
  if (sdfKey) return sdfKey;
  var at = Module.ccall('sdf_key', 'number', [], []);
  if (!at) return Promise.resolve(null);
  var raw = HEAPU8.slice(at, at + 32);
  sdfKey = crypto.subtle.importKey('raw', raw, 'AES-CBC', false, ['encrypt', 'decrypt'])
    .catch(function () { return null; });
  raw.fill(0);
  return sdfKey;
}

// One call of the browser's AES over the cipher text of several pieces of one read, in their
// order: a batch, ranges [offset, length, first] of buffer. Where they lie one after another
// they are decrypted where they lie; otherwise (small parts with headers between them) they
// are gathered first. A part's first piece (first) inside a batch is chained to the cipher
// block before it instead of a zero IV, so its first plain block is mended by that block
// afterwards. The padding block goes where the read (or the gathering) left room after the
// text, for the moment of the call only: the call takes its own copy of the data before it
// returns. Resolves to the plain bytes of the ranges, one after another.
function sdfDecryptRanges(key, buffer, ranges, iv) {
  var total = 0, joined = true;
  ranges.forEach(function (r, i) {
    if (i > 0 && ranges[i - 1][0] + ranges[i - 1][1] !== r[0]) joined = false;
    total += r[1];
  });
  var cipher;
  if (joined) {
    cipher = new Uint8Array(buffer, ranges[0][0], total);
  } else {
    var gathered = new Uint8Array(total + 16);
    var at = 0;
    ranges.forEach(function (r) { gathered.set(new Uint8Array(buffer, r[0], r[1]), at); at += r[1]; });
    cipher = gathered.subarray(0, total);
  }
  var mends = [];
  var offset = 0;
  ranges.forEach(function (r) {
    if (offset > 0 && r[2]) mends.push({ at: offset, block: cipher.slice(offset - 16, offset) });
    offset += r[1];
  });
  var last = cipher.subarray(total - 16);
  return crypto.subtle.encrypt({ name: 'AES-CBC', iv: last }, key, new Uint8Array(0))
    .then(function (padding) {
      var room = cipher.byteOffset + total + 16 <= cipher.buffer.byteLength;
      var padded = room ? new Uint8Array(cipher.buffer, cipher.byteOffset, total + 16)
                        : new Uint8Array(total + 16);
      var after = padded.slice(total);
      if (!room) padded.set(cipher);
      padded.set(new Uint8Array(padding), total);
      var plain = crypto.subtle.decrypt({ name: 'AES-CBC', iv: iv }, key, padded);
      padded.set(after, total);
      return plain;
    })
    .then(function (result) {
      var plain = new Uint8Array(result);
      mends.forEach(function (mend) {
        for (var i = 0; i < 16; ++i) plain[mend.at + i] ^= mend.block[i];
      });
      return plain;
    });
}

// The batches of one read [{members: [{cipher, piece}], iv}], decrypted by the decryption
// worker where there is one (the read's buffer goes to it), here otherwise: a promise for
// each batch of [{bytes, plain, piece, own}], own when the piece's plain bytes are alone in
// their buffer.
function sdfDecryptRead(key, buffer, batches) {
  var plain;
  var requests = batches.map(function (batch) {
    return { ranges: batch.members.map(function (m) { return [m.cipher.byteOffset, m.cipher.length, m.piece.first]; }),
             iv: batch.iv };
  });
  // Reads take turns between two decryption workers: the calls' copies cost their thread.
  var id = ++sdfDecryptionId;
  var helper = sdfHelper('decryption' + id % 2);
  if (helper) {
    plain = requests.map(function (request, i) {
      return new Promise(function (resolve, reject) {
        sdfDecryptions.set(id + ':' + i, { resolve: resolve, reject: reject, helper: helper });
      });
    });
    helper.postMessage({ type: 'decrypt', id: id, key: key, buffer: buffer, batches: requests }, [buffer]);
    setTimeout(function () {
      if (requests.some(function (request, i) { return sdfDecryptions.has(id + ':' + i); })) {
        sdfHelperSilent();
      }
    }, sdfHelperPatience);
  } else {
    plain = requests.map(function (request) { return sdfDecryptRanges(key, buffer, request.ranges, request.iv); });
  }
  return plain.map(function (promise, i) {
    return promise.then(function (bytes) {
      // Lengths from the ranges: the cipher's views went with the buffer.
      var at = 0, members = batches[i].members, ranges = requests[i].ranges;
      return members.map(function (m, j) {
        var piece = bytes.subarray(at, at + ranges[j][1]);
        at += ranges[j][1];
        return { bytes: piece, plain: true, piece: m.piece, own: members.length === 1 };
      });
    });
  });
}

var sdfDecryptions = new Map();  // 'id:batch' -> the decryption worker's answer
var sdfDecryptionId = 0;

// The pieces of the parts, read from the file a few windows ahead of their use: next() gives
// a promise of one read's pieces [{bytes, piece}] (piece.first: a part's first piece), or of
// null after the last. Small parts that lie close together share one read, and every read
// takes a block more than its pieces, where a batch's padding block can stand.
function sdfReadAhead(blob, parts) {
  var windows = [];
  var window = null;
  parts.forEach(function (part) {
    for (var at = 0; at < part[1]; at += sdfPiece) {
      var wanted = Math.min(sdfPiece, part[1] - at);
      var piece = { start: part[0] + at, wanted: wanted, first: at === 0, last: at + wanted === part[1],
                    part: part[1], packed: part[2] };
      if (!window || piece.start + piece.wanted - window.start > sdfWindow) {
        window = { start: piece.start, end: piece.start, pieces: [] };
        windows.push(window);
      }
      window.end = piece.start + piece.wanted;
      window.pieces.push(piece);
    }
  });
  var read = function (w) {
    return blob.slice(w.start, w.end + 16).arrayBuffer().then(function (buffer) {
      return w.pieces.map(function (piece) {
        var from = Math.min(piece.start - w.start, buffer.byteLength);
        var to = Math.min(from + piece.wanted, buffer.byteLength);
        return { bytes: new Uint8Array(buffer, from, to - from), piece: piece };
      });
    });
  };
  var started = [], taken = 0;
  return {
    next: async function () {
      while (started.length < taken + sdfInFlight && started.length < windows.length) {
        started.push(read(windows[started.length]));
      }
      if (taken >= windows.length) return null;
      var ready = await started[taken];
      started[taken++] = null;
      return ready;
    },
  };
}

// The browser's inflation of one packed entry: its plain bytes go in with write(bytes, own)
// (no more than the entry's packed size is taken; own: their buffer may be handed on), what
// comes out goes to inflated(bytes); finish() resolves once the stream has ended, its checksum
// right, and rejects on any fault, bytes after the end of the stream included (which the
// readers do not look at). It runs in a worker of its own where this one can start one, so
// that it overlaps the decryption and the checks here.
function sdfInflater(packed, inflated) {
  var stream = sdfHelper('inflation') ? sdfInflationElsewhere(inflated) : sdfInflationStream(inflated);
  var left = packed;
  return {
    write: function (bytes, own) {
      var data = bytes.subarray(0, Math.max(0, Math.min(bytes.length, left)));
      left -= data.length;
      return data.length ? stream.write(data, own) : Promise.resolve();
    },
    finish: function () { return stream.finish(); },
    abort: function () { stream.abort(); },
  };
}

function sdfInflationStream(inflated) {
  var stream = new DecompressionStream('deflate');
  var writer = stream.writable.getWriter();
  var reader = stream.readable.getReader();
  var reading = (async function () {
    for (;;) {
      var next = await reader.read();
      if (next.done) return;
      inflated(next.value);
    }
  })();
  return {
    write: function (bytes) { return writer.write(bytes); },
    finish: function () { return Promise.all([writer.close(), reading]); },
    abort: function () { writer.abort().catch(function () {}); },
  };
}

// The helper workers' script. Its first message brings the port to the saving worker; all else
// goes over that port. Decryption: each batch of a read is answered on its own, its plain bytes
// handed over. Inflation: one stream at a time, named by the id of its 'begin'; its output goes
// back in batches of at least a MiB, each write is acknowledged once taken, and the stream's end
// (or its first fault) is told once.
function sdfHelperMain() {
  var current = null;
  var port = null;
  var postMessage = function (message, transfer) { port.postMessage(message, transfer || []); };
  onmessage = function (event) {
    port = event.data.port;
    port.onmessage = answer;
  };
  var answer = function (event) {
    var m = event.data;
    if (m.type === 'decrypt') {
      m.batches.forEach(function (batch, i) {
        sdfDecryptRanges(m.key, m.buffer, batch.ranges, batch.iv).then(function (plain) {
          postMessage({ type: 'decrypted', id: m.id + ':' + i, plain: plain }, [plain.buffer]);
        }, function (e) {
          postMessage({ type: 'decrypted', id: m.id + ':' + i, error: String(e) });
        });
      });
    } else if (m.type === 'begin') {
      var stream = new DecompressionStream('deflate');
      var s = { id: m.id, writer: stream.writable.getWriter(), batch: [], bytes: 0, told: false };
      var send = function () {
        if (!s.batch.length || s.told) return;
        postMessage({ type: 'out', id: s.id, chunks: s.batch }, s.batch.map(function (c) { return c.buffer; }));
        s.batch = [];
        s.bytes = 0;
      };
      s.end = function (ok, detail) {
        if (s.told) return;
        if (ok) send();
        s.told = true;
        postMessage({ type: 'end', id: s.id, ok: ok, detail: detail });
      };
      var reader = stream.readable.getReader();
      s.reading = (async function () {
        for (;;) {
          var next = await reader.read();
          if (next.done) return;
          var chunk = next.value;
          // Handed on by transfer, so each chunk needs a buffer of its own.
          if (chunk.byteOffset !== 0 || chunk.byteLength !== chunk.buffer.byteLength) chunk = chunk.slice();
          s.batch.push(chunk);
          s.bytes += chunk.length;
          if (s.bytes >= 1 << 20) send();
        }
      })();
      s.reading.catch(function (e) { s.end(false, String(e)); });
      current = s;
    } else if (current && m.id === current.id) {
      var c = current;
      if (m.type === 'write') {
        c.writer.write(m.bytes).then(function () {
          postMessage({ type: 'taken', id: c.id, count: m.bytes.length });
        }, function (e) { c.end(false, String(e)); });
      } else if (m.type === 'finish') {
        Promise.all([c.writer.close(), c.reading]).then(function () { c.end(true); },
                                                         function (e) { c.end(false, String(e)); });
      } else if (m.type === 'abort') {
        c.told = true;
        c.writer.abort().catch(function () {});
        current = null;
      }
    }
  };
}

var sdfHelpers = {};  // role -> the port to its helper, or none where none runs
var sdfHelperRoles = ['decryption0', 'decryption1', 'inflation'];
var sdfInflationId = 0;
var sdfInflationAhead = 16 << 20;  // plain bytes handed over and not yet taken

// The page starts the helpers and hands over a port to each: Firefox's `new Worker` inside a
// worker can block that worker for ever (seen under load), the page's does not wait. Asked for
// once, when a package is unlocked; a page that sends none leaves the work on this thread.
var sdfHelpersAsked = null;
var sdfHelpersCame = null;

function sdfAskForHelpers() {
  if (sdfHelpersGone) return Promise.resolve();
  if (!sdfHelpersAsked) {
    sdfHelpersAsked = new Promise(function (resolve) {
      sdfHelpersCame = resolve;
      setTimeout(resolve, sdfHelperPatience);
    });
    var source = sdfBrokenHelpers ? 'throw new Error("a broken helper");'
        : [sdfDecryptRanges, sdfHelperMain].join('\n') + '\nsdfHelperMain();';
    postMessage({ type: 'helpers', roles: sdfHelperRoles, source: source });
  }
  return sdfHelpersAsked;
}

function sdfTakeHelpers(ports) {
  if (sdfHelpersGone) {
    Object.keys(ports).forEach(function (role) { ports[role].close(); });
    return;
  }
  Object.keys(ports).forEach(function (role) {
    var port = ports[role];
    if (sdfSilentHelpers) port.postMessage = function () {};
    if (role.startsWith('decryption')) {
      port.onmessage = function (event) {
        var m = event.data;
        var waiting = sdfDecryptions.get(m.id);
        sdfDecryptions.delete(m.id);
        if (!waiting) return;
        if (m.error) waiting.reject(new Error(m.error));
        else waiting.resolve(m.plain);
      };
    }
    sdfHelpers[role] = port;
  });
  sdfHelpersCame();
}

function sdfHelper(role) {
  return sdfHelpersGone ? null : sdfHelpers[role] || null;
}

// A helper that does not answer within this time is taken as one that cannot run: a browser
// may drop a worker without an error, and a save must not wait for it for ever.
var sdfHelperPatience = 20000;
var sdfSilentHelpers = false;  // a test's: helpers that never hear a message
var sdfBrokenHelpers = false;  // a test's: helpers whose script fails at once
var sdfHelpersGone = false;
var sdfInflationFails = null;  // fails the inflation stream a helper holds

// A helper or a pool instance failed or fell silent: what the helpers were given fails (the
// save starts again), what the pool was given is done here, and from then on this worker does
// all their work itself, since a browser that drops one worker may drop the others. The page
// ends them all.
function sdfHelperSilent() {
  if (sdfHelpersGone) return;
  if (sdfPool) sdfPool.forEach(function (p) { p.port.close(); });
  sdfPool = null;
  sdfPoolWaiting.forEach(function (resolve) { resolve(null); });
  sdfPoolWaiting.clear();
  sdfHelpersGone = true;
  // A save waiting for helpers still to come goes on without them.
  if (sdfHelpersCame) sdfHelpersCame();
  Object.keys(sdfHelpers).forEach(function (role) { sdfHelpers[role].close(); });
  sdfHelpers = {};
  postMessage({ type: 'endHelpers' });
  sdfDecryptions.forEach(function (waiting) {
    waiting.reject(new Error('the decryption worker failed'));
  });
  sdfDecryptions.clear();
  if (sdfInflationFails) sdfInflationFails('the inflation worker failed');
}

function sdfInflationElsewhere(inflated) {
  var thread = sdfHelper('inflation');
  var id = ++sdfInflationId;
  var ahead = 0, room = null;
  var settle;
  var finishing = false, heard = Date.now();
  var watch = setInterval(function () {
    if ((ahead > 0 || finishing) && Date.now() - heard > sdfHelperPatience) {
      settle({ ok: false, detail: 'the inflation worker gave no answer' });
      sdfHelperSilent();
    }
  }, 1000);
  var ended = new Promise(function (resolve, reject) {
    settle = function (m) {
      clearInterval(watch);
      if (sdfInflationFails === fails) sdfInflationFails = null;
      m.ok ? resolve() : reject(new Error(m.detail));
    };
  });
  var fails = function (detail) { settle({ ok: false, detail: detail }); };
  sdfInflationFails = fails;
  ended.catch(function () {});
  thread.onmessage = function (event) {
    var m = event.data;
    if (m.id !== id) return;
    heard = Date.now();
    if (m.type === 'out') {
      m.chunks.forEach(inflated);
    } else if (m.type === 'taken') {
      ahead -= m.count;
      if (room && ahead < sdfInflationAhead) room();
    } else {
      settle(m);
    }
  };
  thread.postMessage({ type: 'begin', id: id });
  return {
    write: function (bytes, own) {
      var data = own ? bytes : bytes.slice();
      if (ahead === 0) heard = Date.now();
      ahead += data.length;
      thread.postMessage({ type: 'write', id: id, bytes: data }, [data.buffer]);
      if (ahead < sdfInflationAhead) return Promise.resolve();
      return Promise.race([new Promise(function (resolve) { room = resolve; }), ended]);
    },
    finish: function () {
      finishing = true;
      heard = Date.now();
      thread.postMessage({ type: 'finish', id: id });
      return ended;
    },
    abort: function () {
      clearInterval(watch);
      if (sdfInflationFails === fails) sdfInflationFails = null;
      thread.postMessage({ type: 'abort', id: id });
    },
  };
}

var sdfBrowserInflation = typeof DecompressionStream === 'function';

// exact: every packed entry inflated by the module. The browser's inflation is stricter than
// the readers in one point (bytes after a stream's end); when it refuses anything, the save
// starts again on the module's, whose verdict is the readers'. Runs of small entries go to the
// pool where it runs (the module's inflation, in other instances), the rest streams here.
async function sdfSave(index, exact) {
  var begun = sdfCall('sdf_save_begin', ['number'], [index]);
  if (!begun.ok) return begun;
  var key = await sdfBrowserKey();
  await sdfAskForHelpers();
  var save = { blob: Module.sdfHost.files.get('package'), key: key, exact: exact,
               buffer: Module._malloc(sdfPiece), inflater: null, failed: false };
  var refused = false;
  try {
    var parts = begun.parts;
    var pooled = function (part) {
      return !!(sdfPool && key && sdfAes !== 'module' && sdfInflation !== 'browser') && sdfPoolTakes(part);
    };
    for (var at = 0; at < parts.length && !save.failed;) {
      var small = pooled(parts[at]);
      var end = at + 1;
      while (end < parts.length && pooled(parts[end]) === small) ++end;
      if (small) await sdfPoolSave(save, parts.slice(at, end));
      else await sdfStreamSave(save, parts.slice(at, end));
      at = end;
    }
  } catch (error) {
    if (exact) throw error;
    refused = true;  // the browser's inflation refused the data
  } finally {
    if (save.inflater) save.inflater.abort();
    Module._free(save.buffer);
  }
  if (refused) {
    // What the page has of this save is dropped; the next begin drops the module's.
    Module.sdfHost.drop();
    postMessage({ type: 'restart' });
    return sdfSave(index, true);
  }
  return sdfCall('sdf_save_end', [], []);
}

// Bytes alone in their buffer are lent (handed to the page once saved) with their last push:
// after that their buffer is the page's. Others are not: pieces share it.
function sdfPush(save, bytes, kind, own) {
  while (bytes.length > 0 && !save.failed) {
    var some = bytes.subarray(0, sdfPiece);
    var lend = own && some.length === bytes.length;
    HEAPU8.set(some, save.buffer);
    Module.sdfHost.lent = lend ? some : null;
    save.failed = !Module.ccall('sdf_save_push', 'number', ['number', 'number', 'number', 'number'],
                                [save.buffer, some.length, kind, lend ? 1 : 0]);
    Module.sdfHost.lent = null;
    if (lend) return;
    bytes = bytes.subarray(some.length);
  }
}

// The parts read ahead here, decrypted by the browser's AES (or pushed as cipher text), and
// inflated by the browser or the module.
async function sdfStreamSave(save, parts) {
  var key = save.key;
  var consume = async function (decrypted) {
    var piece = decrypted.piece;
    var browser = sdfInflation === 'auto' ? piece.part >= sdfSmallInflation : sdfInflation === 'browser';
    if (!decrypted.plain || piece.packed < 0 || save.exact || !sdfBrowserInflation || !browser) {
      sdfPush(save, decrypted.bytes, decrypted.plain ? 1 : 0, decrypted.own);
      return;
    }
    if (piece.first) {
      save.inflater = sdfInflater(piece.packed, function (bytes) { sdfPush(save, bytes, 2, true); });
    }
    await save.inflater.write(decrypted.bytes, decrypted.own);
    if (!piece.last) return;
    await save.inflater.finish();
    save.inflater = null;
    if (!save.failed) save.failed = !Module.ccall('sdf_save_skip', 'number', ['number'], [piece.part]);
  };
  var pending = [], pendingBytes = 0;
  var reads = sdfReadAhead(save.blob, parts);
  var iv = null;
  // Pieces for the browser's AES are gathered into batches of up to sdfPiece bytes.
  var batches = [], batch = null;
  for (var next = reads.next(); !save.failed; next = reads.next()) {
    var window = await next;
    if (!window) break;
    var cut = false;
    for (var r = 0; r < window.length && !cut; ++r) {
      var read = window[r];
      var piece = read.piece;
      if (piece.first) iv = new Uint8Array(16);
      // A file cut short: the module, missing the rest, says so at the end.
      var whole = read.bytes.length - read.bytes.length % 16;
      var cipher = read.bytes.subarray(0, whole);
      cut = whole < piece.wanted;
      if (whole === 0) continue;
      // The module keeps its own chain, so one part is decrypted by one of them.
      if (key && sdfAes !== 'module') {
        if (!batch || batch.bytes + whole > sdfPiece) {
          batch = { members: [], iv: iv, bytes: 0 };
          batches.push(batch);
        }
        batch.members.push({ cipher: cipher, piece: piece });
        batch.bytes += whole;
      } else {
        pending.push(Promise.resolve([{ bytes: cipher, plain: false, piece: piece }]));
      }
      pendingBytes += whole;
      iv = cipher.slice(whole - 16);
    }
    if (batches.length) pending.push.apply(pending, sdfDecryptRead(key, batches[0].members[0].cipher.buffer, batches));
    batches = [];
    batch = null;
    while (pendingBytes >= sdfInFlightBytes && !save.failed) {
      var done = await pending.shift();
      for (var d = 0; d < done.length; ++d) {
        pendingBytes -= done[d].bytes.length;
        if (!save.failed) await consume(done[d]);
      }
    }
    if (cut) break;
  }
  while (pending.length && !save.failed) {
    var rest = await pending.shift();
    for (var e = 0; e < rest.length && !save.failed; ++e) await consume(rest[e]);
  }
  // A cut file ends the save's reading: the module says what is missing.
  if (cut) save.failed = true;
}

// --- the pool --------------------------------------------------------------------------------
// Small entries are decoded by a pool of further instances of this worker, each with a module
// of its own, several jobs at once: a job is a run of entries that lie close together in the
// file, read here and handed over, which the instance decrypts with the browser's AES, inflates
// and checks as the module here would (DecodeWhole) and sums for the zip. This worker hands
// the decoded entries to its module in their order, which writes the zip's records around
// them. An entry the pool finds damaged, and every one after it in its job, is decoded here,
// so that the damage is named as it always is. A pool that fails or falls silent is given up
// as the helpers are, and what it was given is done here.

var sdfPoolSize = Infinity;  // instances used at most (the page starts them)
var sdfPoolEntry = sdfSmallInflation;  // the pool takes entries of fewer stored bytes
var sdfPoolJob = 1 << 20;  // stored bytes of one job at most, and twice as many decoded
var sdfPoolGap = 64 << 10;  // bytes between two entries of one job, read and not used
var sdfPoolAhead = 2;  // jobs given to each instance and not yet answered
var sdfPoolRead = 4 << 20;  // one read of several jobs
var sdfPoolReads = 6;  // reads ahead of the next job to give
var sdfPool = null;  // the instances while they run
var sdfPoolWaiting = new Map();  // job id -> its resolve
var sdfPoolId = 0;
var sdfPoolPorts = [];  // channels to the instances, from the page

function sdfPoolTakes(part) {
  return part[1] < sdfPoolEntry && part[3] <= sdfPiece;
}

// The page starts the instances beside this worker (a browser may be slow to start a worker
// from a worker, or never answer while it does) and hands over a channel to each; they are
// taken into use once a package is unlocked.
function sdfPoolStart() {
  if (sdfPool || sdfHelpersGone) return;
  var pool = sdfPoolPorts.slice(0, sdfPoolSize).map(function (port) { return { port: port, given: 0 }; });
  if (!pool.length) return;
  pool.forEach(function (p) {
    if (sdfSilentHelpers) p.port.postMessage = function () {};
    p.port.onmessage = function (event) {
      var resolve = sdfPoolWaiting.get(event.data.id);
      sdfPoolWaiting.delete(event.data.id);
      --p.given;
      if (resolve) resolve(event.data.entries);
    };
  });
  sdfPool = pool;
}

// The jobs of a run of parts the pool takes: {parts, start, end} in the file. The first ones
// are small, so that every instance starts soon.
function sdfPoolJobs(parts) {
  var jobs = [], job = null;
  parts.forEach(function (part) {
    var end = part[0] + part[1];
    var most = Math.min(sdfPoolJob, (jobs.length + 1) * (256 << 10));
    if (!job || part[0] - job.end > sdfPoolGap || job.stored + part[1] > most ||
        job.unpacked + part[3] > 2 * most) {
      job = { parts: [], start: part[0], end: end, stored: 0, unpacked: 0 };
      jobs.push(job);
    }
    job.parts.push(part);
    job.end = end;
    job.stored += part[1];
    job.unpacked += part[3];
  });
  return jobs;
}

// Gives the job (its bytes read) to the instance with the fewest in hand; settles the job
// with its decoded entries [{bytes, crc}], fewer than its parts where the pool stopped at
// damage, or with null once the pool is given up. An answer calls answered.
function sdfPoolAsk(save, job, answered) {
  var id = ++sdfPoolId;
  var p = sdfPool.reduce(function (a, b) { return b.given < a.given ? b : a; });
  ++p.given;
  sdfPoolWaiting.set(id, function (entries) { job.settle(entries); answered(); });
  p.port.postMessage({ type: 'decode', id: id, key: save.key, start: job.start, bytes: job.bytes,
                         parts: job.parts }, [job.bytes]);
  job.bytes = null;
  setTimeout(function () {
    if (sdfPoolWaiting.has(id)) sdfHelperSilent();
  }, sdfHelperPatience);
}

async function sdfPoolSave(save, parts) {
  var jobs = sdfPoolJobs(parts);
  // The jobs' bytes are read here, several jobs in one read (a few large reads cost the
  // browser less than many small ones; the first ones are small, so that the pool starts
  // soon), a few reads ahead, and each job's copied out.
  var reads = [], read = null;
  jobs.forEach(function (job) {
    job.answer = new Promise(function (resolve) { job.settle = resolve; });
    if (!read || job.end - read.start > Math.min(sdfPoolRead, (512 << 10) << reads.length)) {
      read = { start: job.start, end: job.end, jobs: [] };
      reads.push(read);
    }
    read.end = job.end;
    read.jobs.push(job);
    job.read = reads.length - 1;
  });
  var given = 0, j = 0, started = 0, over = false;
  var startRead = function (r) {
    save.blob.slice(r.start, r.end + 16).arrayBuffer().catch(function () {
      return new ArrayBuffer(0);  // the module says what cannot be read
    }).then(function (buffer) {
      // A read of one job is handed over as it is.
      r.jobs.forEach(function (job) {
        job.bytes = r.jobs.length === 1 ? buffer
            : buffer.slice(Math.min(job.start - r.start, buffer.byteLength),
                           Math.min(job.end - r.start + 16, buffer.byteLength));
      });
      give();
    });
  };
  // Jobs are given in their order as instances come free, with no more given and not yet
  // written than the pool holds in hand: with the reads ahead, that bounds the memory.
  var give = function () {
    if (over) return;
    if (!sdfPool) {
      for (; given < jobs.length; ++given) jobs[given].settle(null);
      return;
    }
    while (given < jobs.length && jobs[given].bytes && given < j + sdfPool.length * sdfPoolAhead &&
           sdfPool.some(function (p) { return p.given < sdfPoolAhead; })) {
      sdfPoolAsk(save, jobs[given++], give);
    }
    var ahead = given < jobs.length ? jobs[given].read + sdfPoolReads : reads.length;
    while (started < reads.length && started < ahead) startRead(reads[started++]);
  };
  try {
    for (; j < jobs.length && !save.failed; ++j) {
      give();
      var entries = await jobs[j].answer;
      if (!entries) {
        // The pool is given up: what is left is done here.
        over = true;
        var left = [];
        jobs.slice(j).forEach(function (job) { left.push.apply(left, job.parts); });
        await sdfStreamSave(save, left);
        return;
      }
      for (var k = 0; k < entries.length && !save.failed; ++k) {
        var entry = entries[k];
        HEAPU8.set(entry.bytes, save.buffer);
        save.failed = !Module.ccall('sdf_save_checked', 'number', ['number', 'number', 'number'],
                                    [save.buffer, entry.bytes.length, entry.crc]);
      }
      if (entries.length < jobs[j].parts.length && !save.failed) {
        await sdfStreamSave(save, jobs[j].parts.slice(entries.length));
      }
    }
  } finally {
    over = true;  // what is still in hand is not wanted
  }
}

// In a pool instance: one job after another through the module, each decrypted as soon as it
// comes; the answers go back on the job's channel.
var sdfPoolWork = null;

function sdfPoolServe(port) {
  port.onmessage = function (event) { sdfDecodeJob(event.data, port); };
}

function sdfDecodeJob(m, port) {
  var plain = Promise.resolve().then(function () {
    var end = m.parts[m.parts.length - 1][0] + m.parts[m.parts.length - 1][1];
    if (m.bytes.byteLength < end - m.start) return null;  // cut short: decoded there, and named
    var ranges = m.parts.map(function (part) { return [part[0] - m.start, part[1], true]; });
    return sdfDecryptRanges(m.key, m.bytes, ranges, new Uint8Array(16));
  }).catch(function () { return null; });
  sdfPoolWork = Promise.all([plain, sdfPoolWork || sdfReady]).then(function (got) {
    var entries = got[0] ? sdfDecodeEntries(m.parts, got[0]) : [];
    port.postMessage({ type: 'decoded', id: m.id, entries: entries },
                entries.length ? [entries[0].bytes.buffer] : []);
  });
}

// The entries of a job's plain bytes, up to the first that fails its checks, in one buffer.
function sdfDecodeEntries(parts, plain) {
  var entries = [];
  // One buffer for all of them: each is no larger than its stated size.
  var out = new Uint8Array(parts.reduce(function (sum, part) { return sum + part[3]; }, 0));
  var written = 0;
  var at = Module._malloc(plain.length);
  if (!at) return entries;
  HEAPU8.set(plain, at);
  for (var i = 0, offset = 0; i < parts.length; offset += parts[i++][1]) {
    var part = parts[i];
    var told = Module.ccall('sdf_decode_entry', 'number', ['number', 'number', 'number', 'number'],
                            [at + offset, part[1], part[2] < 0 ? part[3] : part[2], part[3]]) >> 2;
    if (!HEAPU32[told]) break;
    var bytes = new Uint8Array(out.buffer, written, HEAPU32[told + 2]);
    bytes.set(HEAPU8.subarray(HEAPU32[told + 3], HEAPU32[told + 3] + bytes.length));
    written += bytes.length;
    entries.push({ bytes: bytes, crc: HEAPU32[told + 1] });
  }
  Module._free(at);
  return entries;
}
