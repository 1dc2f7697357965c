// The maker page: collects the files (their folders kept), the password and the window's
// settings, and hands them to the worker, where sdfpack's own writer makes the package
// (web/maker/make.cpp). This script only moves bytes: into the worker as Files, out of it to
// the chosen file at the positions the writer gives.
'use strict';

const TEXTS = {
  de: {
    title: 'SDF-Datei erstellen',
    limits: 'Der Empfänger braucht Windows, um die Datei zu starten (oder die SDF-Leseseite, ' +
      'um sie im Browser zu öffnen). Eine SDF-Datei fasst höchstens 2 GiB. Geben Sie das ' +
      'Passwort auf einem anderen Weg weiter als die Datei.',
    drop: 'Dateien oder einen Ordner hierher ziehen, oder:',
    chooseFiles: 'Dateien wählen', chooseFolder: 'Ordner wählen', clear: 'Liste leeren',
    passwordLegend: 'Passwort', password: 'Passwort:', again: 'Noch einmal:',
    acceptUnrated: 'Ich nehme ein Passwort an, dessen Stärke diese Seite nicht bewerten kann',
    generate: 'Passwort erzeugen',
    windowLegend: 'Fenster des Empfängers', language: 'Sprache:', titleField: 'Titel:',
    notice: 'Hinweis (Ja/Nein vor dem Entpacken):', description: 'Beschreibung (.txt oder .rtf):',
    picture: 'Bild (PNG, JPEG, BMP):', setup: 'Setup: nach dem Entpacken eine Datei starten',
    run: 'Zu startende Datei:', output: 'Dateiname:', make: 'Erstellen', cancel: 'Abbrechen',
    noFiles: 'Bitte wählen Sie zuerst Dateien.',
    mismatch: 'Die beiden Passwörter sind verschieden.',
    empty: 'Bitte ein Passwort eingeben oder erzeugen.',
    unrated: 'Diese Seite kann ein eingegebenes Passwort nicht bewerten: erzeugen Sie eines, ' +
      'oder bestätigen Sie, dass Sie es unbewertet annehmen.',
    sameName: (n) => `Zweimal derselbe Name: ${n}`,
    generated: (bits) => `zufällig, ${bits} Bit`,
    making: 'Erstelle …', cancelled: 'Abgebrochen, keine Datei geschrieben.',
    made: (n, size) => `Fertig: ${n} Dateien, ${size} Bytes.`,
    failed: 'Fehler: ',
  },
  en: {
    title: 'Make an SDF file',
    limits: 'The recipient needs Windows to start the file (or the SDF reader page to open it ' +
      'in a browser). An SDF file holds at most 2 GiB. Give the password to the recipient ' +
      'another way than the file.',
    drop: 'Drop files or a folder here, or:',
    chooseFiles: 'Choose files', chooseFolder: 'Choose a folder', clear: 'Clear the list',
    passwordLegend: 'Password', password: 'Password:', again: 'Again:',
    acceptUnrated: 'I accept a password whose strength this page cannot rate',
    generate: 'Generate a password',
    windowLegend: "The recipient's window", language: 'Language:', titleField: 'Title:',
    notice: 'Notice (yes/no before extracting):', description: 'Description (.txt or .rtf):',
    picture: 'Picture (PNG, JPEG, BMP):', setup: 'Setup: start a file after extracting',
    run: 'File to start:', output: 'File name:', make: 'Make', cancel: 'Cancel',
    noFiles: 'Choose files first.',
    mismatch: 'The two passwords differ.',
    empty: 'Type or generate a password.',
    unrated: 'This page cannot rate a typed password: generate one, or tick that you accept it ' +
      'unrated.',
    sameName: (n) => `The same name twice: ${n}`,
    generated: (bits) => `random, ${bits} bits`,
    making: 'Making …', cancelled: 'Cancelled, no file written.',
    made: (n, size) => `Done: ${n} files, ${size} bytes.`,
    failed: 'Error: ',
  },
};
const T = TEXTS[(navigator.language || 'en').toLowerCase().startsWith('de') ? 'de' : 'en'];
const $ = (id) => document.getElementById(id);

// The chosen files: path (with '/', as chosen) -> File.
const chosen = new Map();
let generated = null;  // {password, bits} while the password fields hold it
let run = null;        // the making in progress: {worker, sink}

function setState(state, text) {
  document.body.dataset.state = state;
  $('status').textContent = text || '';
}

function showChosen() {
  const list = $('chosen');
  list.textContent = '';
  const names = [...chosen.keys()].sort();
  const select = $('run');
  const kept = select.value;
  select.textContent = '';
  select.append(new Option('', ''));
  for (const name of names) {
    const item = document.createElement('li');
    item.textContent = `${name} (${chosen.get(name).size})`;
    list.append(item);
    select.append(new Option(name, name));
  }
  select.value = names.includes(kept) ? kept : '';
}

// One home for what the inputs, the folder input and a drop give: [{path, file}].
function addFiles(items) {
  for (const { path, file } of items) {
    if (chosen.has(path)) {
      setState('choose', T.sameName(path));
      continue;
    }
    chosen.set(path, file);
  }
  showChosen();
}

// A dropped folder is walked through its entries, which name every file under it.
async function entryFiles(entry, prefix, out) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    out.push({ path: prefix + entry.name, file });
    return;
  }
  const reader = entry.createReader();
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    for (const child of batch) await entryFiles(child, `${prefix}${entry.name}/`, out);
  }
}

async function dropped(transfer) {
  const out = [];
  const entries = [...transfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry());
  if (entries.length && entries.every(Boolean)) {
    for (const entry of entries) await entryFiles(entry, '', out);
  } else {
    for (const file of transfer.files) out.push({ path: file.name, file });
  }
  addFiles(out);
}

function passwordChoice() {
  const typed = $('password').value;
  if (generated && typed === generated.password && $('password2').value === typed) return typed;
  if (!typed) throw new Error(T.empty);
  if ($('password2').value !== typed) throw new Error(T.mismatch);
  if (!$('accept-unrated').checked) throw new Error(T.unrated);
  return typed;
}

function startWorker() {
  const url = URL.createObjectURL(new Blob([$('worker-source').textContent], { type: 'text/javascript' }));
  const worker = new Worker(url);
  URL.revokeObjectURL(url);
  return worker;
}

function decryptorBytes() {
  const text = atob($('decryptor').textContent.trim());
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Where the package goes. With the save-file picker each write lands at its position in the
// chosen file as it comes; without one the bytes are kept in parts and handed over as a
// download at the end. The writer writes forward, but for going back to finish an entry's
// header and cutting the end after an entry written again: both sinks take positions. A sink
// that keeps the bytes it was given says so (keeps), else their buffer goes back to the worker.
async function openSink(fileName) {
  if (typeof window.showSaveFilePicker === 'function') {
    const handle = await window.showSaveFilePicker({ suggestedName: fileName });
    const writable = await handle.createWritable();
    return {
      keeps: false,
      write: (at, bytes) => writable.write({ type: 'write', position: at, data: bytes }),
      end: (at) => writable.truncate(at),
      finish: () => writable.close(),
      // Nothing of a cancelled package is kept: the file the picker made goes too.
      abort: async () => {
        await writable.abort().catch(() => {});
        if (handle.remove) await handle.remove().catch(() => {});
      },
    };
  }
  const parts = [];  // [{at, bytes}], consecutive
  let size = 0;
  return {
    keeps: true,
    write: (at, bytes) => {
      let from = 0;
      for (const part of parts) {
        if (from >= bytes.length) break;
        const end = part.at + part.bytes.length;
        if (at + from < end && at + from >= part.at) {
          const count = Math.min(bytes.length - from, end - (at + from));
          part.bytes.set(bytes.subarray(from, from + count), at + from - part.at);
          from += count;
        }
      }
      if (from < bytes.length) {
        parts.push({ at: size, bytes: bytes.subarray(from) });
        size += bytes.length - from;
      }
    },
    end: (at) => {
      while (parts.length && parts[parts.length - 1].at >= at) parts.pop();
      const last = parts[parts.length - 1];
      if (last && last.at + last.bytes.length > at) last.bytes = last.bytes.subarray(0, at - last.at);
      size = at;
    },
    finish: () => {
      offerDownload(parts.map((p) => p.bytes), fileName);
      parts.length = 0;
    },
    abort: () => { parts.length = 0; },
  };
}

function topsOf(paths) {
  return [...new Set(paths.map((p) => p.split('/')[0]))];
}

async function make(event) {
  event.preventDefault();
  if (run) return;
  let password;
  try {
    if (chosen.size === 0) throw new Error(T.noFiles);
    password = passwordChoice();
  } catch (e) {
    setState('choose', e.message);
    return;
  }
  const output = $('output').value.trim() || 'SDF-Paket.exe';
  let sink;
  try {
    sink = await openSink(output);
  } catch (e) {
    setState('choose', '');  // the picker was dismissed
    return;
  }
  const worker = startWorker();
  run = { worker, sink };
  let pending = Promise.resolve();
  setState('making', T.making);
  $('progress').hidden = false;
  $('progress').value = 0;
  $('cancel').hidden = false;
  const ended = (state, text) => {
    worker.terminate();
    run = null;
    $('cancel').hidden = true;
    $('progress').hidden = true;
    setState(state, text);
  };
  const fail = async (text) => {
    if (run === null || run.worker !== worker) return;
    run = null;
    worker.terminate();
    await sink.abort();
    ended('failed', T.failed + text);
  };
  // Each write is answered once it is in the file: the worker waits for those answers.
  const written = (bytes) => worker.postMessage(
    { type: 'written', count: bytes.length, buffer: sink.keeps ? null : bytes.buffer },
    sink.keeps ? [] : [bytes.buffer]);
  worker.onmessage = (e) => {
    const m = e.data;
    if (run === null || run.worker !== worker) return;
    if (m.type === 'write') {
      pending = pending.then(() => sink.write(m.at, m.bytes)).then(() => written(m.bytes));
      pending.catch((error) => fail(String(error)));
    } else if (m.type === 'end') pending = pending.then(() => sink.end(m.at));
    else if (m.type === 'progress') $('progress').value = m.percent;
    else if (m.type === 'failed') fail(m.detail);
    else if (m.type === 'made') {
      if (!m.answer.ok) {
        fail(m.answer.error);
        return;
      }
      pending.then(() => sink.finish()).then(
        () => ended('made', T.made(m.answer.files, m.answer.size) +
                    (m.answer.notes.length ? ' ' + m.answer.notes.join(' ') : '')),
        (error) => fail(String(error)));
    }
  };
  worker.onerror = (e) => fail(e.message);
  const paths = [...chosen.keys()].sort();
  worker.postMessage({
    type: 'make',
    files: paths.map((path) => ({ path, file: chosen.get(path) })),
    tops: topsOf(paths),
    run: $('setup').checked ? $('run').value : '',
    picture: $('picture').files[0] || null,
    description: $('description').files[0] || null,
    notice: $('notice').value,
    title: $('caption').value,
    english: $('language').value === 'en',
    setup: $('setup').checked,
    password,
    decryptor: decryptorBytes(),
    output,
  });
}

async function cancel() {
  if (!run) return;
  const { worker, sink } = run;
  worker.terminate();
  run = null;
  await sink.abort();
  $('cancel').hidden = true;
  $('progress').hidden = true;
  setState('cancelled', T.cancelled);
}

function generate() {
  const worker = startWorker();
  worker.onmessage = (e) => {
    if (e.data.type !== 'generated') return;
    worker.terminate();
    const answer = e.data.answer;
    if (!answer.ok) {
      setState('failed', T.failed + answer.error);
      return;
    }
    generated = answer;
    $('password').value = $('password2').value = answer.password;
    $('generated').textContent = `${answer.password} (${T.generated(answer.bits)})`;
  };
  worker.postMessage({ type: 'generate', bits: 80 });
}

for (const element of document.querySelectorAll('[data-text]')) element.textContent = T[element.dataset.text];
document.documentElement.lang = T === TEXTS.de ? 'de' : 'en';
$('language').value = document.documentElement.lang;
$('files').addEventListener('change', (e) => addFiles([...e.target.files].map((file) => ({ path: file.name, file }))));
$('folder').addEventListener('change', (e) => addFiles([...e.target.files].map((file) => ({ path: file.webkitRelativePath || file.name, file }))));
$('clear').addEventListener('click', () => { chosen.clear(); showChosen(); });
const drop = $('drop');
drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
drop.addEventListener('dragleave', () => drop.classList.remove('over'));
drop.addEventListener('drop', (e) => { e.preventDefault(); drop.classList.remove('over'); dropped(e.dataTransfer); });
$('settings').addEventListener('submit', make);
$('cancel').addEventListener('click', cancel);
$('generate').addEventListener('click', generate);
// The tests hand in files with their paths as a drop would.
window.sdfMakerAdd = addFiles;
setState('choose');
