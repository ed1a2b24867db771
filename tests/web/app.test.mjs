// The calculator's page as a web app and its address: served over HTTP it
// links its manifest (whose icons are beside it), keeps itself for offline
// use and reloads with the network cut; from disk it is the single file
// alone. Its address's parameters that are none of the program's options
// are ignored, the README's example runs, and a run that ends tells why.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import {
  calculatorClicks, click, display, fileUrl, kTimeout, launchBrowser, launchProfile, openPage, serveWebBuild,
  waitForScreen,
  webBuild,
} from './browser.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// A PNG's width and height from its header.
function pngSize(bytes) {
  assert.equal(bytes.toString('latin1', 1, 4), 'PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

describe('the page as a web app', () => {
  test('each page has a manifest: names, description, standalone, colours and its icons beside it', () => {
    for (const [page, name] of [['tabulon', 'Tabulon'], ['tabulon-gallery', 'Tabulon Gallery']]) {
      const manifest = JSON.parse(readFileSync(join(webBuild, `${page}.webmanifest`), 'utf8'));
      assert.equal(manifest.name, name);
      assert.equal(manifest.short_name, name);
      assert.match(manifest.description, /emulated PC/);
      assert.equal(manifest.display, 'standalone');
      assert.equal(manifest.start_url, `${page}.html`);
      assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/i);
      assert.match(manifest.background_color, /^#[0-9a-f]{6}$/i);
      assert.deepEqual(manifest.icons.map((icon) => icon.sizes).sort(), ['192x192', '512x512']);
      for (const icon of manifest.icons) {
        const [width, height] = pngSize(readFileSync(join(webBuild, icon.src)));
        assert.equal(`${width}x${height}`, icon.sizes, icon.src);
        assert.equal(icon.type, 'image/png');
      }
    }
  });

  test('over HTTP it links its manifest, asks for no favicon and reloads offline from its service worker',
       async () => {
    const server = await serveWebBuild();
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    try {
      const page = await context.newPage();
      page.errors = [];
      page.on('console', (message) => { if (message.type() === 'error') page.errors.push(message.text()); });
      await page.goto(server.url('tabulon.html?heap=65536'));
      await waitForScreen(page, (text) => display(text) === '0.');
      assert.equal(await page.evaluate(() => document.querySelector('link[rel=manifest]').href),
                   server.url('tabulon.webmanifest'));
      assert.match(await page.evaluate(() => document.querySelector('link[rel=icon]').href), /^data:image\/png;base64,/);
      await page.evaluate(() => navigator.serviceWorker.ready);
      assert.ok(!server.requests.some((name) => /favicon/.test(name)), server.requests.join(' '));
      await server.close();
      await context.setOffline(true);
      await page.reload();
      for (const [column, line] of calculatorClicks('12.5x4=')) await click(page, column, line);
      assert.equal(display(await waitForScreen(page, (text) => display(text) === '50.')), '50.');
      assert.deepEqual(page.errors.filter((text) => !/ERR_INTERNET_DISCONNECTED/.test(text)), []);
    } finally {
      await context.close();
      await server.close();
    }
  });

  test('over HTTP chromium finds it installable', async () => {
    const server = await serveWebBuild();
    const directory = mkdtempSync(join(tmpdir(), 'tabulon-profile-'));
    const context = await launchProfile(directory);
    try {
      const page = await context.newPage();
      await page.goto(server.url('tabulon.html'));
      await page.evaluate(() => navigator.serviceWorker.ready);
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
    } finally {
      await context.close();
      await server.close();
      rmSync(directory, { recursive: true, force: true });
    }
  });

  test('from disk it links no manifest and registers no service worker', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    assert.equal(await page.evaluate(() => document.querySelector('link[rel=manifest]')), null);
    assert.equal(await page.evaluate(() => !!(navigator.serviceWorker && navigator.serviceWorker.controller)), false);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});

describe("the page's address", () => {
  test('parameters that are none of the options are ignored and named in the console', async () => {
    const page = await browser.newPage();
    const told = [];
    page.on('console', (message) => { if (message.type() === 'info') told.push(message.text()); });
    await page.goto(fileUrl('tabulon.html') + '?utm_source=newsletter&fbclid=IwAR0x&heap=65536');
    await waitForScreen(page, (text) => display(text) === '0.');
    assert.equal(told.length, 2, told.join('\n'));
    assert.match(told[0], /utm_source/);
    assert.match(told[1], /fbclid/);
    await page.close();
  });

  test("the README's example address runs the calculator", async () => {
    const readme = readFileSync(fileURLToPath(new URL('../../README.md', import.meta.url)), 'utf8');
    const [, example] = /`(tabulon\.html\?[^`]+)` runs it as/.exec(readme);
    const page = await openPage(browser, fileUrl(example));
    for (const [column, line] of calculatorClicks('12.5x4=')) await click(page, column, line);
    assert.equal(display(await waitForScreen(page, (text) => display(text) === '50.')), '50.');
    await page.close();
  });

  // What the ending bar says when the run ends at once, and its status.
  const endings = [
    ['?utm_source=x&heap=lots', 2,
     /^The program ended before it started: tabulon: --heap needs a whole number from 1 to 16777216, not 'lots'\n/],
    ['?script=nothing.script', 2, /^The program has ended: cannot open the script nothing\.script: .*\. Exit status 2\.$/],
    ['?version', 0, /^The program answered: Tabulon\nVersion \d/],
  ];
  for (const [query, code, sentence] of endings) {
    test(`${query} ends with exit status ${code} and says why`, async () => {
      const page = await openPage(browser, fileUrl('tabulon.html') + query);
      await page.waitForFunction(() => window.tabulon.state === 'ended');
      assert.equal(await page.textContent('#exit-status'), String(code));
      const text = (await page.locator('#ending').innerText()).replace(/\s*Start again[\s\S]*$/, '');
      assert.match(text, sentence);
      assert.ok(await page.locator('#restart').isVisible());
      await page.click('#plain-start');
      await waitForScreen(page, (shown) => display(shown) === '0.');
      assert.equal(new URL(page.url()).search, '');
      await page.close();
    });
  }

  test('?help shows the page\'s own help, which starts the program when asked', { timeout: kTimeout * 2 }, async () => {
    const page = await browser.newPage({ viewport: { width: 360, height: 640 } });
    await page.goto(fileUrl('tabulon.html') + '?help');
    const help = page.locator('#help');
    assert.ok(await help.isVisible());
    const text = await help.innerText();
    const [, smallest] = /starts with (\d+) or more/.exec(text);
    assert.match(text, /Ctrl\+V/);
    assert.equal(await help.evaluate((box) => getComputedStyle(box).overflowY), 'auto');
    assert.equal(await page.evaluate(() => window.tabulon.state), 'help');
    await page.click('#help-start');
    await waitForScreen(page, (shown) => display(shown) === '0.');
    await page.close();
    // The smallest heap it names is enough.
    const small = await openPage(browser, fileUrl('tabulon.html') + `?heap=${smallest}`);
    for (const [column, line] of calculatorClicks('7x6=')) await click(small, column, line);
    assert.equal(display(await waitForScreen(small, (shown) => display(shown) === '42.')), '42.');
    await small.close();
  });
});
