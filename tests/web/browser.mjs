// What the page tests share: Debian's chromium through playwright-core, the
// pages of the web build, cells of the PC's screen as canvas positions, and
// the native programs' screenshots to compare the canvas with.
//   TABULON_WEB_BUILD  the web build directory (default build-web)
//   TABULON_BUILD      the native build directory (default build)
//   CHROMIUM           the browser to run (default: chromium on PATH)
//   FIREFOX            the second browser (default: firefox-esr on PATH)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateRawSync, inflateSync } from 'node:zlib';
import { chromium } from 'playwright-core';

export const kWidth = 720;
export const kHeight = 400;
const kColumns = 80;
const kRows = 25;
// Generous: a busy machine runs the suite with many jobs at once.
export const kTimeout = 30000;

// import.meta.dirname is Node 20's; Debian 12 has Node 18.
const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const webBuild = resolve(root, process.env.TABULON_WEB_BUILD || 'build-web');
export const nativeBuild = resolve(root, process.env.TABULON_BUILD || 'build');

function commandPath(name) {
  try {
    return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
}

function chromiumPath() {
  return process.env.CHROMIUM || commandPath('chromium');
}

// Empty when there is none.
export function firefoxPath() {
  return process.env.FIREFOX || commandPath('firefox-esr');
}

function chromiumOptions() {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // chromium refuses root otherwise
  return { executablePath: chromiumPath(), headless: true, args };
}

export async function launchBrowser() {
  return chromium.launch(chromiumOptions());
}

// Chromium with a profile of its own in `directory` (a browser context that
// is not incognito: one where a web app can be installed).
export async function launchProfile(directory) {
  return chromium.launchPersistentContext(directory, chromiumOptions());
}

const kTypes = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.png': 'image/png',
                 '.webmanifest': 'application/manifest+json' };

// Serves the web build over HTTP on the loopback address, as a static
// server does, with nothing cached by the browser (Cache-Control: no-store);
// `requests` lists the paths asked for, close() stops it (and every
// connection kept open).
export async function serveWebBuild() {
  const requests = [];
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname).replace(/^\/+/, '');
    requests.push(name);
    const path = join(webBuild, name);
    if (!name || name.includes('..') || !existsSync(path)) {
      response.writeHead(404);
      response.end();
      return;
    }
    const type = kTypes[name.slice(name.lastIndexOf('.'))] || 'application/octet-stream';
    response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    response.end(readFileSync(path));
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    requests,
    url: (file) => `http://127.0.0.1:${server.address().port}/${file}`,
    close: () => new Promise((done) => {
      server.close(done);
      server.closeAllConnections();
    }),
  };
}

// The WebAssembly module inside a page of the web build (packed when the
// page was linked: deflated, then base64, unpacked by the page with atob).
export function pageModule(file) {
  const html = readFileSync(join(webBuild, file), 'latin1');
  const encoded = /atob\((["'])([A-Za-z0-9+/=]{1000,})\1\)/.exec(html);
  if (!encoded) throw new Error(`${file} carries no WebAssembly module`);
  const module = inflateRawSync(Buffer.from(encoded[2], 'base64'));
  if (module.subarray(0, 4).toString('latin1') !== '\0asm') throw new Error(`${file}: the packed module is not WebAssembly`);
  return module;
}

export function fileUrl(file) {
  return 'file://' + join(webBuild, file);
}

// Opens a page and waits until the program runs and waits for input with
// its first screen drawn. Page errors and console errors are collected in
// page.errors.
export async function openPage(browser, url, viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage({ viewport });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => { if (message.type() === 'error') page.errors.push(message.text()); });
  await page.goto(url);
  await waitIdle(page);
  return page;
}

// Waits until the program waits for input with nothing queued (or has ended).
export async function waitIdle(page) {
  await page.waitForFunction(() => window.tabulon && (window.tabulon.idle || window.tabulon.state === 'ended'),
                             null, { timeout: kTimeout, polling: 20 });
}

export async function screenText(page) {
  return page.textContent('#screen-text');
}

// Waits until the screen's text satisfies `test` (a string it contains, or a
// function of the text) while the program is idle; returns the text.
export async function waitForScreen(page, test) {
  const wanted = typeof test === 'string' ? (text) => text.includes(test) : test;
  const deadline = Date.now() + kTimeout;
  let text = '';
  while (Date.now() < deadline) {
    await waitIdle(page);
    text = await screenText(page);
    if (wanted(text)) return text;
    await page.waitForTimeout(20);
  }
  throw new Error(`the screen never showed what was wanted; it shows:\n${text}`);
}

// 1-based row of the screen's text (without the row's trailing blanks).
export function row(text, number) {
  return (text.split('\n')[number - 1] || '').replace(/\s+$/, '');
}

// The canvas position of a cell's centre (1-based column and row).
export async function cellPoint(page, column, rowNumber) {
  const box = await page.locator('#screen').boundingBox();
  return { x: box.x + (column - 0.5) * box.width / kColumns, y: box.y + (rowNumber - 0.5) * box.height / kRows };
}

export async function moveTo(page, column, rowNumber) {
  const point = await cellPoint(page, column, rowNumber);
  await page.mouse.move(point.x, point.y);
  await waitIdle(page);
}

// A click on a cell as a person makes it, then the program's answer.
export async function click(page, column, rowNumber, button = 'left') {
  const point = await cellPoint(page, column, rowNumber);
  await page.mouse.click(point.x, point.y, { button });
  await waitIdle(page);
}

// Runs in the page: the canvas's pixels as RGBA bytes in base64.
export function readCanvas() {
  const canvas = document.getElementById('screen');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let binary = '';
  for (let i = 0; i < data.length; i += 0x8000) binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
  return btoa(binary);
}

// The canvas's 720 x 400 pixels as RGBA bytes.
export async function canvasPixels(page) {
  return Buffer.from(await page.evaluate(readCanvas), 'base64');
}

// Key captions' middle cells (column, row) on the calculator's keypad.
const kCalculatorKeys = {
  7: [20, 6], 8: [25, 6], 9: [30, 6], '/': [35, 6],
  4: [20, 9], 5: [25, 9], 6: [30, 9], x: [35, 9],
  1: [20, 12], 2: [25, 12], 3: [30, 12], '-': [35, 12],
  0: [20, 15], '.': [25, 15], '=': [30, 15], '+': [35, 15],
};

// The cells to click for the calculator keys named by the characters of `keys`.
export function calculatorClicks(keys) {
  return [...keys].map((key) => kCalculatorKeys[key]);
}

// The memory keys typed in both browsers (Ctrl+Q would quit Firefox: the
// letters work the memory in each), with capital X for times: what to type
// (a string, or [key] to press) and the display row 3 then shows, the
// indicator's letter included.
export const kMemoryKeySteps = [
  ['6X7=p', /^M +42\.$/],
  ['2m', null], [['Escape'], /^M +0\.$/],
  ['g', /^M +40\.$/],
  ['l', /^40\.$/],
];

// The calculator's display: row 3 without the indicator and the blanks around it.
export function display(text) {
  return row(text, 3).trim();
}

// Decodes an 8-bit RGB or RGBA PNG (what the native screenshot writes) into
// RGBA bytes.
export function decodePng(file) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const compressed = [];
  while (at < file.length) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const data = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6) || data[12] !== 0) throw new Error('not an 8-bit RGB PNG');
      channels = data[9] === 2 ? 3 : 4;
    } else if (type === 'IDAT') {
      compressed.push(data);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(compressed));
  const stride = width * channels;
  const lines = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? lines[y * stride + x - channels] : 0;
      const up = y > 0 ? lines[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? lines[(y - 1) * stride + x - channels] : 0;
      let value = line[x];
      if (filter === 1) value += left;
      else if (filter === 2) value += up;
      else if (filter === 3) value += (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        value += pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      lines[y * stride + x] = value & 0xFF;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    lines.copy(rgba, i * 4, i * channels, i * channels + 3);
    rgba[i * 4 + 3] = channels === 4 ? lines[i * channels + 3] : 0xFF;
  }
  return { width, height, rgba };
}

// Runs a native program (tabulon, tabulon-gallery) headless with the script
// `lines`, which end in a screenshot; returns the decoded picture.
export function nativeScreenshot(program, lines) {
  const directory = mkdtempSync(join(tmpdir(), 'tabulon-web-'));
  try {
    const picture = join(directory, 'screen.png');
    writeFileSync(join(directory, 'session.script'), [...lines, `screenshot ${picture}`, ''].join('\n'));
    execFileSync(join(nativeBuild, program), ['--script', 'session.script'], { cwd: directory, stdio: 'ignore' });
    return decodePng(readFileSync(picture));
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
}

// The number of pixels that differ between two RGBA pictures of the screen,
// and the first one that does.
export function comparePixels(a, b) {
  let differing = 0, first = -1;
  for (let i = 0; i < kWidth * kHeight; ++i) {
    if (a.readUInt32BE(i * 4) !== b.readUInt32BE(i * 4)) {
      if (first < 0) first = i;
      ++differing;
    }
  }
  return { differing, first: first < 0 ? null : { x: first % kWidth, y: Math.floor(first / kWidth) } };
}

// The largest whole scale at which the screen fits a viewport of
// `width` x `height` CSS pixels at `ratio` device pixels each; at least 1.
export function fittingScale(width, height, ratio) {
  return Math.max(1, Math.floor(Math.min(width * ratio / kWidth, height * ratio / kHeight)));
}

// Where the screen lies in a screenshot of the page (decoded, in device
// pixels) and how crisply it is shown there. `pixels` are the canvas's own
// 720 x 400 pixels (the pointer drawn into them) and `box` the canvas's
// displayed rectangle in device pixels, which gives the scale and a first
// guess of the top-left corner; the corner is the one nearby at which the
// first and last device pixels of the blocks match the screen best.
// Returns the scale, the corner and the number of device pixels that differ
// from the screen pixel they show (every device pixel of the screen's area
// counted, those outside the screenshot as wrong).
function placeScreen(shot, pixels, box) {
  const scale = Math.max(1, Math.round(box.width / kWidth));
  const at = (x, y) => (x >= 0 && y >= 0 && x < shot.width && y < shot.height
    ? shot.rgba.readUInt32BE((y * shot.width + x) * 4) >>> 8 : -1);
  const screen = (x, y) => pixels.readUInt32BE((y * kWidth + x) * 4) >>> 8;
  const kReach = 3;
  let best = null;
  for (let top = Math.round(box.y) - kReach; top <= Math.round(box.y) + kReach; ++top) {
    for (let left = Math.round(box.x) - kReach; left <= Math.round(box.x) + kReach; ++left) {
      let misses = 0;
      for (let y = 0; y < kHeight; y += 3) {
        for (let x = 0; x < kWidth; x += 3) {
          if (at(left + x * scale, top + y * scale) !== screen(x, y)) ++misses;
          if (at(left + (x + 1) * scale - 1, top + (y + 1) * scale - 1) !== screen(x, y)) ++misses;
        }
      }
      if (!best || misses < best.misses) best = { left, top, misses };
    }
  }
  let wrong = 0;
  for (let y = 0; y < kHeight * scale; ++y) {
    for (let x = 0; x < kWidth * scale; ++x) {
      if (at(best.left + x, best.top + y) !== screen(Math.floor(x / scale), Math.floor(y / scale))) ++wrong;
    }
  }
  return { scale, left: best.left, top: best.top, wrong };
}

// Runs in the page: the canvas's displayed rectangle in device pixels.
function deviceBox() {
  const box = document.getElementById('screen').getBoundingClientRect();
  const ratio = window.devicePixelRatio;
  return { x: box.left * ratio, y: box.top * ratio, width: box.width * ratio, height: box.height * ratio };
}

// The screen as a page of either browser driver shows it (placeScreen's
// answer), taken while the canvas stays the same around the screenshot.
// Playwright's screenshots are asked for in device pixels; puppeteer's are.
export async function shownScreen(page) {
  for (const deadline = Date.now() + kTimeout; Date.now() < deadline;) {
    const pixels = Buffer.from(await page.evaluate(readCanvas), 'base64');
    const box = await page.evaluate(deviceBox);
    const shot = decodePng(Buffer.from(await page.screenshot({ scale: 'device' })));
    if (pixels.equals(Buffer.from(await page.evaluate(readCanvas), 'base64'))) {
      return { ...placeScreen(shot, pixels, box), shotWidth: shot.width, shotHeight: shot.height };
    }
  }
  throw new Error('the canvas kept changing around every screenshot');
}
