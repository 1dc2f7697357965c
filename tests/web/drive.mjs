// Drives one headless browser for tests/web/browser.py: Chromium over its DevTools protocol,
// Firefox ESR over WebDriver BiDi, both through puppeteer-core (no browser of its own).
//
//   node drive.mjs ENGINE DOWNLOADS     ENGINE: chromium or firefox
//
// Reads one JSON command a line on stdin, {"command": NAME, ...}, and answers each with one
// line on stdout: {"value": ...} or {"error": TEXT}. Scripts are function bodies that take
// their arguments as `arguments`, as WebDriver's are; an asynchronous one ends by calling its
// last argument.
import { createInterface } from 'node:readline';
import process from 'node:process';
import puppeteer from 'puppeteer-core';

const [engine, downloads] = process.argv.slice(2);
const executables = { chromium: '/usr/bin/chromium', firefox: '/usr/bin/firefox-esr' };
const executablePath = process.env[`SDF_${engine.toUpperCase()}`] || executables[engine];

// Without the background-networking flags Chromium keeps trying hosts that a closed network
// refuses. Chromium will not start as root with its sandbox; users are not root.
const chromiumArgs = ['--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
if (engine === 'chromium' && process.getuid() === 0) chromiumArgs.push('--no-sandbox');

const browser = await puppeteer.launch({
  browser: engine === 'firefox' ? 'firefox' : 'chrome',
  executablePath,
  headless: true,
  args: engine === 'firefox' ? [] : chromiumArgs,
  defaultViewport: { width: 1100, height: 900 },
  downloadBehavior: { policy: 'allow', downloadPath: downloads },
  // Firefox saves a download without asking only when told where and for which types.
  extraPrefsFirefox: {
    'browser.download.dir': downloads,
    'browser.download.folderList': 2,
    'browser.download.useDownloadDir': true,
    'browser.download.always_ask_before_handling_new_types': false,
    'browser.helperApps.neverAsk.saveToDisk': 'application/octet-stream,application/zip',
  },
});
const page = (await browser.pages())[0] || await browser.newPage();

function call(script, args, more = '') {
  return `(function () { ${script} }).apply(null, ${JSON.stringify(args)}${more})`;
}

async function element(css) {
  const found = await page.$(css);
  if (!found) throw new Error(`no element ${css}`);
  return found;
}

const COMMANDS = {
  async get({ url }) {
    await page.goto(url);
  },
  async click({ css }) {
    await (await element(css)).click();
  },
  async type({ css, text }) {
    const input = await element(css);
    if (await input.evaluate((e) => e.type === 'file')) await input.uploadFile(text);
    else await input.type(text);
  },
  run({ script, args }) {
    return page.evaluate(call(script, args));
  },
  run_async({ script, args }) {
    return page.evaluate(`new Promise((done) => ${call(script, args, '.concat([done])')})`);
  },
  async viewport({ width, height }) {
    await page.setViewport({ width, height });
  },
  async screenshot({ path }) {
    await page.screenshot({ path });
  },
  async quit() {
    await browser.close();
    process.exit(0);
  },
};

const lines = createInterface({ input: process.stdin });
for await (const line of lines) {
  const { command, ...args } = JSON.parse(line);
  let answer;
  try {
    answer = { value: (await COMMANDS[command](args)) ?? null };
  } catch (error) {
    answer = { error: String(error && error.message || error) };
  }
  process.stdout.write(JSON.stringify(answer) + '\n');
}
await browser.close();
