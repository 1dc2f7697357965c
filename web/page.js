// The page: chooses the file, shows what the package says, asks for the password and saves
// what the worker decodes. Every byte of the package is read and decoded in the worker, by the
// project's own C++ compiled to WebAssembly; this script only moves bytes and shows texts.
'use strict';

const TEXTS = {
  de: {
    title: 'SDF-Datei öffnen',
    choose: 'SDF-Datei hierher ziehen oder auswählen',
    privacy: 'Die Datei wird hier im Browser gelesen und nie ausgeführt. Nichts wird hochgeladen.',
    setup: 'Ein Setup-Paket: das Programm darin wird hier nicht gestartet, nur gespeichert.',
    notice: 'Hinweis', yes: 'Ja', no: 'Nein',
    noticeDeclined: 'Die Datei wurde geschlossen, weil der Hinweis abgelehnt wurde.',
    password: 'Passwort:', open: 'Öffnen',
    saveAll: 'Alle als ZIP speichern', save: 'Speichern',
    name: 'Name', size: 'Größe', close: 'Datei schließen',
    refused: 'abgelehnt: unsicherer Name', replaced: 'durch einen späteren Eintrag ersetzt',
    clash: 'nicht im ZIP: ein anderer Eintrag braucht hier einen Ordner',
    wrongPassword: 'Falsches Passwort.',
    closedAfterThree: 'Dreimal falsches Passwort: die Datei wurde geschlossen. Sie können sie erneut öffnen.',
    notPackage: 'Diese Datei enthält kein SDF-Paket.',
    incomplete: 'Die SDF-Datei ist beschädigt oder unvollständig. Bitte laden Sie sie erneut herunter.',
    damaged: 'Das Paket ist beschädigt',
    unsafeName: 'Unsicherer Name, nicht gespeichert',
    memory: 'Nicht genug Speicher.',
    cannotRead: 'Die Datei kann nicht gelesen werden.',
    cannotWrite: 'Die Datei kann nicht geschrieben werden.',
    failed: 'Interner Fehler',
    loading: 'Lese die Datei …', saving: 'Speichere …',
    saved: (n) => n === 1 ? '1 Datei gespeichert.' : `${n} Dateien gespeichert.`,
    skipped: 'Nicht gespeichert (unsichere Namen, Ordnerkonflikte): ',
    entries: (n) => n === 1 ? '1 Eintrag' : `${n} Einträge`,
    bytes: (n) => n === 1 ? '1 Byte' : `${n} Bytes`,
  },
  en: {
    title: 'Open an SDF file',
    choose: 'Drop an SDF file here or choose one',
    privacy: 'The file is read here, in the browser, and never run. Nothing is uploaded.',
    setup: 'A setup package: the program in it is not started here, only saved.',
    notice: 'Notice', yes: 'Yes', no: 'No',
    noticeDeclined: 'The file was closed because the notice was declined.',
    password: 'Password:', open: 'Open',
    saveAll: 'Save all as ZIP', save: 'Save',
    name: 'Name', size: 'Size', close: 'Close file',
    refused: 'refused: unsafe name', replaced: 'replaced by a later entry',
    clash: 'not in the ZIP: another entry needs a folder of this name',
    wrongPassword: 'Wrong password.',
    closedAfterThree: 'Three wrong passwords: the file was closed. You may open it again.',
    notPackage: 'This file holds no SDF package.',
    incomplete: 'The SDF file is damaged or incomplete. Please download it again.',
    damaged: 'The package is damaged',
    unsafeName: 'Unsafe name, not saved',
    memory: 'Not enough memory.',
    cannotRead: 'The file cannot be read.',
    cannotWrite: 'The file cannot be written.',
    failed: 'Internal error',
    loading: 'Reading the file …', saving: 'Saving …',
    saved: (n) => n === 1 ? '1 file saved.' : `${n} files saved.`,
    skipped: 'Not saved (unsafe names, folder clashes): ',
    entries: (n) => n === 1 ? '1 entry' : `${n} entries`,
    bytes: (n) => n === 1 ? '1 byte' : `${n} bytes`,
  },
};
const MAX_PASSWORD_TRIES = 3;
// Workers that decode small entries beside the one that reads the package: one core is left
// to the page, one to that worker.
const POOL_SIZE = Math.min(4, Math.max(1, (navigator.hardwareConcurrency || 4) - 2));

const $ = (id) => document.getElementById(id);
let texts = navigator.language.startsWith('de') ? TEXTS.de : TEXTS.en;
let opened = null;  // {file, info, tries, entries}
let pendingSave = null;
let worker = null;
let helpers = [];  // the worker's helpers and pool instances
let helperUrl = null;

function setState(state, message, detail) {
  document.body.dataset.state = state;
  let text = message ? texts[message] || message : '';
  if (detail) text += ': ' + detail;
  $('status').textContent = text;
}

function applyLanguage(language) {
  texts = language;
  document.documentElement.lang = language === TEXTS.de ? 'de' : 'en';
  for (const element of document.querySelectorAll('[data-text]')) {
    element.textContent = texts[element.dataset.text];
  }
  document.title = texts.title;
}

// From a file:// page Chromium refuses a worker script loaded from a file; from a Blob it
// starts anywhere, offline included.
function startWorker() {
  const source = $('worker-source').textContent;
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const started = new Worker(url);
  // Further instances decode small entries for it (see its pool).
  const ports = [];
  for (let i = 0; i < POOL_SIZE; ++i) ports.push(startHelper(url, started, { type: 'pool' }));
  started.postMessage({ type: 'pool', ports }, ports);
  URL.revokeObjectURL(url);
  started.onmessage = (event) => HANDLERS[event.data.type](event.data);
  started.onerror = (event) => setState('failed', 'failed', event.message);
  return started;
}

// A worker that helps the page's worker (owner), started here, as a browser may block a worker
// that starts one: its end of their channel comes in its first message, with first's fields,
// and the owner's end is returned. One that fails is told to the owner, which then does
// without them all.
function startHelper(url, owner, first) {
  const helper = new Worker(url);
  helper.onerror = (event) => {
    event.preventDefault();
    owner.postMessage({ type: 'helperFailed' });
  };
  const channel = new MessageChannel();
  helper.postMessage(Object.assign({ port: channel.port1 }, first), [channel.port1]);
  helpers.push(helper);
  return channel.port2;
}

// Addresses in a text become links; everything else stays text (no markup from a package).
const ADDRESS = /\b(?:https?:\/\/|mailto:|www\.)[^\s<>"]+/gi;

function safeHref(address) {
  const href = /^www\./i.test(address) ? 'http://' + address : address;
  return /^(?:https?:|mailto:)/i.test(href) ? href : null;
}

function linkElement(href, caption) {
  const link = document.createElement('a');
  link.href = href;
  link.textContent = caption;
  link.target = '_blank';
  link.rel = 'noopener noreferrer';
  return link;
}

function appendTextWithLinks(element, text) {
  let last = 0;
  for (const match of text.matchAll(ADDRESS)) {
    const address = match[0].replace(/[.,;:!?)\]]+$/, '');
    element.append(text.slice(last, match.index));
    element.append(linkElement(safeHref(address), address));
    last = match.index + address.length;
  }
  element.append(text.slice(last));
}

// The description's paragraphs of [text, style] runs, each run in the elements of its style.
const RUN_STYLES = [[1, 'strong'], [2, 'em'], [4, 'u']];

function showDescription(element, paragraphs) {
  element.replaceChildren();
  for (const runs of paragraphs) {
    const paragraph = document.createElement('p');
    for (const [text, style] of runs) {
      let inner = paragraph;
      for (const [bit, tag] of RUN_STYLES) {
        if (!(style & bit)) continue;
        const styled = document.createElement(tag);
        inner.append(styled);
        inner = styled;
      }
      appendTextWithLinks(inner, text);
    }
    element.append(paragraph);
  }
}

// Sizes as a person reads them (kB, MB, GB of 1000), three digits at most.
const UNITS = ['B', 'kB', 'MB', 'GB'];

function formatSize(bytes) {
  let value = bytes, unit = 0;
  while (value >= 999.5 && unit < UNITS.length - 1) {
    value /= 1000;
    ++unit;
  }
  return numberFormat(unit === 0 ? 'whole' : 'short').format(value) + '\u00a0' + UNITS[unit];
}

function exactSize(bytes) {
  return texts.bytes(numberFormat('whole').format(bytes));
}

// One formatter per language and kind: making one costs more than a list row.
const FORMATS = { whole: { maximumFractionDigits: 0 }, short: { maximumSignificantDigits: 3 } };
const formats = new Map();

function numberFormat(kind) {
  const key = document.documentElement.lang + ' ' + kind;
  if (!formats.has(key)) formats.set(key, new Intl.NumberFormat(document.documentElement.lang, FORMATS[kind]));
  return formats.get(key);
}

function resetPackage(message) {
  if (opened) worker.postMessage({ type: 'close' });
  opened = null;
  const picture = $('picture');
  if (picture.src) URL.revokeObjectURL(picture.src);
  picture.removeAttribute('src');
  for (const id of ['package', 'notice', 'unlock', 'contents', 'progress', 'link', 'kind', 'picture']) {
    $(id).hidden = true;
  }
  $('choose').hidden = false;
  $('file').value = '';
  setState('choose', message);
}

function openFile(file) {
  if (!worker) worker = startWorker();
  if (opened) resetPackage();
  opened = { file: file, tries: 0 };
  setState('loading', 'loading');
  worker.postMessage({ type: 'open', file: file });
}

function failureText(answer) {
  return [texts[answer.error] ? answer.error : 'failed', answer.detail];
}

const HANDLERS = {
  opened(message) {
    const info = message.info;
    if (!info.ok) {
      const [text, detail] = failureText(info);
      resetPackage();
      setState('failed', text, info.error === 'damaged' ? detail : '');
      return;
    }
    opened.info = info;
    applyLanguage(info.language === 0 ? TEXTS.de : TEXTS.en);
    $('choose').hidden = true;
    $('package').hidden = false;
    if (message.picture) {
      const picture = $('picture');
      picture.onerror = () => { picture.hidden = true; };
      picture.src = URL.createObjectURL(new Blob([message.picture], { type: 'image/bmp' }));
      picture.hidden = false;
    }
    showDescription($('description'), info.description);
    if (info.linkUrl) {
      const href = safeHref(info.linkUrl);
      const caption = info.linkCaption || info.linkUrl;
      $('link').replaceChildren(href ? linkElement(href, caption) : caption);
      $('link').hidden = false;
    }
    $('kind').hidden = !info.setup;
    if (info.notice !== undefined) {
      $('notice-text').textContent = info.notice;
      $('notice').hidden = false;
      setState('notice');
    } else {
      askPassword();
    }
  },
  unlocked(message) {
    const answer = message.answer;
    if (answer.ok) {
      $('unlock').hidden = true;
      startEntries(answer.entries);
      return;
    }
    if (answer.error !== 'wrongPassword') {
      const [text, detail] = failureText(answer);
      setState('failed', text, detail);
      return;
    }
    // As in the window: the third wrong password closes the package.
    if (++opened.tries >= MAX_PASSWORD_TRIES) {
      resetPackage();
      setState('failed', 'closedAfterThree');
      return;
    }
    $('password').value = '';
    $('password').focus();
    setState('failed', 'wrongPassword');
  },
  entries(message) {
    // A piece asked for by a package since closed is not this one's.
    if (!opened || !opened.entries || message.first !== opened.entries.length) return;
    addEntries(message.entries);
    if (opened.entries.length < opened.count) requestEntries();
    else setState('open', texts.entries(opened.count));
  },
  progress(message) {
    $('progress').value = message.percent;
  },
  chunks(message) {
    if (pendingSave) pendingSave.write(new Blob(message.chunks));
    // The Blob holds its own copy: the worker may fill the chunks' buffers again.
    const buffers = message.chunks.map((chunk) => chunk.buffer);
    worker.postMessage({ type: 'buffers', buffers }, buffers);
  },
  restart() {
    if (pendingSave) pendingSave.restart();
  },
  saved(message) {
    const save = pendingSave;
    pendingSave = null;
    $('progress').hidden = true;
    setButtonsEnabled(true);
    const answer = message.answer;
    if (!answer.ok) {
      save.abort();
      const [text, detail] = failureText(answer);
      setState('failed', text, detail);
      return;
    }
    save.finish().then(() => {
      let text = texts.saved(answer.files);
      if (answer.skipped && answer.skipped.length) text += ' ' + texts.skipped + answer.skipped.join(', ');
      setState('saved', text);
    }, (error) => setState('failed', 'cannotWrite', String(error)));
  },
  closed() {},
  // The worker's helpers, one for each role it names, from the script it sends.
  helpers(message) {
    const url = URL.createObjectURL(new Blob([message.source], { type: 'text/javascript' }));
    const ports = {};
    for (const role of message.roles) {
      try {
        ports[role] = startHelper(url, worker, {});
      } catch (error) {
        // None for this role: the worker does its work itself.
      }
    }
    worker.postMessage({ type: 'helpers', ports }, Object.values(ports));
    // Kept while they live: a browser may look the address up only once a worker runs.
    helperUrl = url;
  },
  endHelpers() {
    helpers.forEach((helper) => helper.terminate());
    helpers = [];
    URL.revokeObjectURL(helperUrl);
  },
  failed(message) {
    setState('failed', 'failed', message.detail);
  },
};

function askPassword() {
  $('notice').hidden = true;
  $('unlock').hidden = false;
  $('password').focus();
  setState('locked');
}

// The entries come from the worker in pieces; each piece becomes one row group of its own,
// built off the page in one fragment, which the browser lays out only when it is scrolled
// near (content-visibility), so that a package of 100,000 entries lists in linear time and
// the page answers all the while.
function startEntries(count) {
  opened.entries = [];
  opened.count = count;
  for (const group of [...$('entries').tBodies]) group.remove();
  $('contents').hidden = false;
  setState('listing', texts.entries(count));
  if (count > 0) requestEntries();
  else setState('open', texts.entries(0));
}

function requestEntries() {
  worker.postMessage({ type: 'entries', first: opened.entries.length });
}

function addEntries(entries) {
  const group = document.createElement('tbody');
  for (const entry of entries) group.append(entryRow(entry, opened.entries.length + group.rows.length));
  opened.entries.push(...entries);
  $('entries').append(group);
  group.style.containIntrinsicSize = `auto ${entries.length * 2.3}em`;
}

function entryRow(entry, index) {
  const row = document.createElement('tr');
  const name = row.insertCell();
  const path = entry.safe ? entry.path : entry.name;
  const slash = path.lastIndexOf('/');
  if (slash >= 0) {
    const folder = document.createElement('span');
    folder.className = 'folder';
    folder.textContent = path.slice(0, slash + 1);
    name.append(folder);
  }
  name.append(path.slice(slash + 1));
  const note = (text) => {
    const line = document.createElement('span');
    line.className = 'note';
    line.textContent = text;
    name.append(line);
  };
  const size = row.insertCell();
  size.className = 'size';
  size.textContent = formatSize(entry.size);
  size.title = exactSize(entry.size);
  const action = row.insertCell();
  if (!entry.safe) {
    row.className = 'refused';
    note(texts.refused);
    return row;
  }
  const button = document.createElement('button');
  button.type = 'button';
  button.textContent = texts.save;
  button.className = 'save';
  button.dataset.index = index;
  action.append(button);
  if (entry.replaced) note(texts.replaced);
  if (entry.clash) {
    row.className = 'clash';
    note(texts.clash);
  }
  return row;
}

// One switch for every button of the list, however long it is.
function setButtonsEnabled(enabled) {
  $('contents').disabled = !enabled;
}

// Where the saved bytes go: the browser's save-file picker writes them to the file as they
// come; without one, they are kept as the parts of a Blob, handed over as a download at the end.
// A save that starts again from its first byte (see the worker's sdfSave) restarts its target.
async function openTarget(fileName) {
  if (typeof window.showSaveFilePicker === 'function') {
    const handle = await window.showSaveFilePicker({ suggestedName: fileName });
    const writable = await handle.createWritable();
    let queue = Promise.resolve();
    return {
      write: (blob) => { queue = queue.then(() => writable.write(blob)); },
      restart: () => { queue = queue.then(() => writable.truncate(0)); },
      finish: () => queue.then(() => writable.close()),
      abort: () => queue.then(() => writable.abort()),
    };
  }
  let parts = [];
  return {
    // Blobs, so that the browser may keep the bytes out of the page's memory.
    write: (blob) => parts.push(blob),
    restart: () => { parts = []; },
    finish: async () => {
      offerDownload(parts, fileName);
      parts = [];
    },
    abort: async () => { parts = []; },
  };
}

function fileNameOf(entry) {
  return entry.path.slice(entry.path.lastIndexOf('/') + 1);
}

async function save(index, fileName) {
  if (document.body.dataset.state === 'saving') return;
  setState('saving', 'saving');
  let target;
  try {
    target = await openTarget(fileName);
  } catch (error) {
    // A picker closed without a choice is no failure.
    if (error.name === 'AbortError') setState('open');
    else setState('failed', 'cannotWrite', String(error));
    return;
  }
  pendingSave = target;
  setButtonsEnabled(false);
  $('progress').value = 0;
  $('progress').hidden = false;
  worker.postMessage({ type: 'save', index: index });
}

function zipName() {
  const base = opened.file.name.replace(/\.[^.]*$/, '') || 'package';
  return base + '.zip';
}

$('file').addEventListener('change', () => {
  if ($('file').files.length) openFile($('file').files[0]);
});
const drop = $('drop');
drop.addEventListener('dragover', (event) => {
  event.preventDefault();
  drop.classList.add('over');
});
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  if (event.dataTransfer.files.length) openFile(event.dataTransfer.files[0]);
});
$('notice-yes').addEventListener('click', askPassword);
$('notice-no').addEventListener('click', () => resetPackage('noticeDeclined'));
$('unlock').addEventListener('submit', (event) => {
  event.preventDefault();
  setState('checking');
  worker.postMessage({ type: 'unlock', password: $('password').value });
});
$('save-all').addEventListener('click', () => save(-1, zipName()));
$('entries').addEventListener('click', (event) => {
  const button = event.target.closest('button.save');
  if (button) save(Number(button.dataset.index), fileNameOf(opened.entries[button.dataset.index]));
});
$('close').addEventListener('click', () => resetPackage());
applyLanguage(texts);
