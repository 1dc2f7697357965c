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
    postMessage({ type: 'saved', answer: sdfCall('sdf_save', ['number'], [message.index]) });
  },
  close: function () {
    Module.ccall('sdf_close', null, [], []);
    Module.sdfHost.files.clear();
    Module.sdfHost.handles = [];
    postMessage({ type: 'closed' });
  },
};

onmessage = function (event) {
  sdfReady.then(function () {
    try {
      sdfHandlers[event.data.type](event.data);
    } catch (e) {
      // Only a fault of the module itself lands here; the page shows it as one.
      postMessage({ type: 'failed', detail: String(e) });
    }
  });
};
