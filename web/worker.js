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
    postMessage({ type: 'unlocked', answer: sdfCall('sdf_unlock', ['string'], [message.password]) });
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
// once, before the first save; a page that sends none leaves the work on this thread.
var sdfHelpersAsked = null;
var sdfHelpersCame = null;

function sdfAskForHelpers() {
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
  if (sdfHelpersGone) return;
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

// A helper failed or fell silent: what the helpers were given fails (the save starts again),
// and from then on this worker does their work itself, since a browser that drops one worker
// may drop the others. The page ends them.
function sdfHelperSilent() {
  if (sdfHelpersGone) return;
  sdfHelpersGone = true;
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
// starts again on the module's, whose verdict is the readers'.
async function sdfSave(index, exact) {
  var begun = sdfCall('sdf_save_begin', ['number'], [index]);
  if (!begun.ok) return begun;
  var key = await sdfBrowserKey();
  await sdfAskForHelpers();
  var blob = Module.sdfHost.files.get('package');
  var buffer = Module._malloc(sdfPiece);
  var inflater = null;
  var refused = false;
  try {
    var pending = [], pendingBytes = 0;
    var failed = false;
    // Bytes alone in their buffer are lent (handed to the page once saved) with their last
    // push: after that their buffer is the page's. Others are not: pieces share it.
    var push = function (bytes, kind, own) {
      while (bytes.length > 0 && !failed) {
        var some = bytes.subarray(0, sdfPiece);
        var lend = own && some.length === bytes.length;
        HEAPU8.set(some, buffer);
        Module.sdfHost.lent = lend ? some : null;
        failed = !Module.ccall('sdf_save_push', 'number', ['number', 'number', 'number', 'number'],
                               [buffer, some.length, kind, lend ? 1 : 0]);
        Module.sdfHost.lent = null;
        if (lend) return;
        bytes = bytes.subarray(some.length);
      }
    };
    var consume = async function (decrypted) {
      var piece = decrypted.piece;
      var browser = sdfInflation === 'auto' ? piece.part >= sdfSmallInflation : sdfInflation === 'browser';
      if (!decrypted.plain || piece.packed < 0 || exact || !sdfBrowserInflation || !browser) {
        push(decrypted.bytes, decrypted.plain ? 1 : 0, decrypted.own);
        return;
      }
      if (piece.first) inflater = sdfInflater(piece.packed, function (bytes) { push(bytes, 2, true); });
      await inflater.write(decrypted.bytes, decrypted.own);
      if (!piece.last) return;
      await inflater.finish();
      inflater = null;
      if (!failed) failed = !Module.ccall('sdf_save_skip', 'number', ['number'], [piece.part]);
    };
    var reads = sdfReadAhead(blob, begun.parts);
    var iv = null;
    // Pieces for the browser's AES are gathered into batches of up to sdfPiece bytes.
    var batches = [], batch = null;
    try {
      for (var next = reads.next(); !failed; next = reads.next()) {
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
        while (pendingBytes >= sdfInFlightBytes && !failed) {
          var done = await pending.shift();
          for (var d = 0; d < done.length; ++d) {
            pendingBytes -= done[d].bytes.length;
            if (!failed) await consume(done[d]);
          }
        }
        if (cut) break;
      }
      while (pending.length && !failed) {
        var rest = await pending.shift();
        for (var e = 0; e < rest.length && !failed; ++e) await consume(rest[e]);
      }
    } catch (error) {
      if (exact) throw error;
      refused = true;  // the browser's inflation refused the data
    }
  } finally {
    if (inflater) inflater.abort();
    Module._free(buffer);
  }
  if (refused) {
    // What the page has of this save is dropped; the next begin drops the module's.
    Module.sdfHost.drop();
    postMessage({ type: 'restart' });
    return sdfSave(index, true);
  }
  return sdfCall('sdf_save_end', [], []);
}
