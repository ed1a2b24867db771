// Asyncify instruments only the functions that host/web/waiting_calls*.txt
// name. These tests run the pages built with Asyncify's checks (make
// web-test builds them in checked/), which stop with an assertion when a
// wait is reached through a function left out, through every kind of wait:
// for input, with a time limit, and the pause that lets the browser run
// while a paste is typed. A function that calls a listed one directly must
// itself be listed: the modules' call graphs (binaryen's) are checked for it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import {
  calculatorClicks, cellPoint, click, display, fileUrl, launchBrowser, openPage, pageModule, row, waitForScreen, waitIdle,
  webBuild,
} from './browser.mjs';

const kWaits = ['tabulon_page_wait', 'tabulon_page_pause'];
const kLists = resolve(dirname(fileURLToPath(import.meta.url)), '../../host/web');
const checked = existsSync(join(webBuild, 'checked/tabulon.html')) && existsSync(join(webBuild, 'checked/tabulon-gallery.html'));
const skip = checked ? false : 'no checked pages (cmake --build build-web --target tabulon-checked tabulon-gallery-checked)';

// The functions listed for `program`.
function listed(program) {
  return new Set([`${kLists}/waiting_calls.txt`, `${kLists}/waiting_calls_${program}.txt`]
    .flatMap((file) => readFileSync(file, 'utf8').split('\n'))
    .filter((line) => line && !line.startsWith('#')));
}

// The module's direct calls as callee -> callers, by the names its name
// section gives.
function callers(module) {
  const graph = execFileSync('wasm-opt', ['-', '--print-call-graph', '-o', '/dev/null'],
                             { input: module, encoding: 'utf8', maxBuffer: 64 << 20 });
  const name = (text) => text.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
  const edges = new Map();
  for (const [, caller, callee] of graph.matchAll(/^\s*"(.*)" -> "(.*)"; \/\/ call$/gm)) {
    if (!edges.has(name(callee))) edges.set(name(callee), new Set());
    edges.get(name(callee)).add(name(caller));
  }
  return edges;
}

describe('the functions Asyncify instruments', { skip }, () => {
  let browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser?.close(); });

  for (const program of ['tabulon', 'tabulon-gallery']) {
    test(`${program}: every direct caller of a function on the way to a wait is listed`, () => {
      const names = listed(program);
      const edges = callers(pageModule(`checked/${program}.html`));
      const missing = new Set();
      for (const callee of [...kWaits, ...names]) {
        for (const caller of edges.get(callee) || []) if (!names.has(caller)) missing.add(`${caller} (calls ${callee})`);
      }
      assert.deepEqual([...missing], []);
    });
  }

  // Each session ends on a screen that shows it ran whole.
  const sessions = [
    ['tabulon.html', 'clicks, typed keys, a paste typed in pauses, a menu, a drag', async (page) => {
      for (const [column, line] of calculatorClicks('12.5x4=')) await click(page, column, line);
      await waitForScreen(page, (text) => display(text) === '50.');
      await page.keyboard.type('2+3*4');
      await page.keyboard.press('Enter');
      await waitForScreen(page, (text) => display(text) === '20.');
      await page.evaluate(() => {
        const data = new DataTransfer();
        data.setData('text/plain', '1+'.repeat(300) + '=');
        document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
      });
      await waitForScreen(page, (text) => display(text) === '300.');
      await click(page, 60, 20, 'right');
      await waitForScreen(page, 'Shut Program');
      await page.keyboard.press('Escape');
      const key = await cellPoint(page, 20, 12);
      await page.mouse.move(key.x, key.y);
      await page.mouse.down();
      await waitIdle(page);
      await page.mouse.move(2, 2);
      await page.mouse.up();
      await click(page, 30, 6);
      return (text) => display(text) === '9.';
    }],
    ['tabulon-gallery.html', 'buttons, check boxes, the paged list and an input line', async (page) => {
      for (const [column, line] of [[13, 5], [5, 9], [60, 10], [78, 23], [78, 23]]) await click(page, column, line);
      await click(page, 12, 17);
      await page.keyboard.type('Paris');
      await page.keyboard.press('Enter');
      await page.waitForTimeout(600);  // a blink's time limit or two
      return (text) => /City\s+Paris/.test(row(text, 17));
    }],
  ];
  for (const [file, what, run] of sessions) {
    test(`${file} built with Asyncify's checks: ${what}`, async () => {
      const page = await openPage(browser, fileUrl(`checked/${file}`));
      // An Asyncify assertion ends the run; the console's error has its
      // stack, whose top frame is a function left out of the lists.
      try {
        await waitForScreen(page, await run(page));
      } catch (error) {
        throw new Error(`${error.message}\n${page.errors.join('\n')}`);
      }
      assert.equal(await page.evaluate(() => window.tabulon.state), 'running');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }
});

