// The calculator's page in Debian's firefox-esr too, driven through
// puppeteer-core over WebDriver BiDi: clicks and typed keys compute, the
// canvas equals the native screenshot, the screen is crisp at device pixel
// ratios that are no whole number, "Shut Program" ends with exit status 0,
// and the page starts with no console error from disk and over HTTP.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import puppeteer from 'puppeteer-core';
import {
  calculatorClicks, comparePixels, display, fileUrl, firefoxPath, fittingScale, kMemoryKeySteps, kTimeout,
  nativeScreenshot, readCanvas, row, serveWebBuild, shownScreen,
} from './browser.mjs';

const firefox = firefoxPath();

async function waitIdle(page) {
  await page.waitForFunction(() => window.tabulon && (window.tabulon.idle || window.tabulon.state === 'ended'),
                             { timeout: kTimeout, polling: 20 });
}

async function screenText(page) {
  await waitIdle(page);
  return page.evaluate(() => document.getElementById('screen-text').textContent);
}

async function click(page, column, line, button = 'left') {
  const box = await (await page.$('#screen')).boundingBox();
  await page.mouse.click(box.x + (column - 0.5) * box.width / 80, box.y + (line - 0.5) * box.height / 25, { button });
  await waitIdle(page);
}

async function openCalculator(browser, viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.goto(fileUrl('tabulon.html'));
  await waitIdle(page);
  return page;
}

describe('the calculator page in firefox', { skip: firefox ? false : 'no firefox-esr here' }, () => {
  let browser;
  before(async () => {
    browser = await puppeteer.launch({ browser: 'firefox', executablePath: firefox, headless: true });
  });
  after(async () => { await browser?.close(); });

  test('from disk and over HTTP it starts with no error in the console', async () => {
    const server = await serveWebBuild();
    try {
      for (const url of [fileUrl('tabulon.html'), server.url('tabulon.html?utm_source=newsletter')]) {
        const page = await browser.newPage();
        const errors = [];
        page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
        page.on('pageerror', (error) => errors.push(error.message));
        await page.goto(url);
        await waitIdle(page);
        assert.equal(display(await screenText(page)), '0.', url);
        assert.deepEqual(errors, [], url);
        await page.close();
      }
    } finally {
      await server.close();
    }
  });

  test('clicks compute 12.5 x 4 = 50. and the canvas equals the native screenshot', async () => {
    const session = calculatorClicks('12.5x4=');
    const native = nativeScreenshot('tabulon', session.map(([column, line]) => `click ${column} ${line}`));
    const page = await openCalculator(browser);
    for (const [column, line] of session) await click(page, column, line);
    assert.equal(display(await screenText(page)), '50.');
    const difference = comparePixels(Buffer.from(await page.evaluate(readCanvas), 'base64'), native.rgba);
    assert.equal(difference.differing, 0, `first differing pixel: ${JSON.stringify(difference.first)}`);
    await page.close();
  });

  for (const [ratio, width, height] of [[3, 1001, 777], [1.5, 1001, 777], [1.25, 1201, 700]]) {
    test(`at device pixel ratio ${ratio} in ${width} x ${height} every device pixel shows its screen pixel`, async () => {
      const page = await openCalculator(browser, { width, height, deviceScaleFactor: ratio });
      const shown = await shownScreen(page);
      assert.equal(shown.scale, fittingScale(width, height, ratio));
      assert.equal(shown.wrong, 0, `wrong device pixels: ${JSON.stringify(shown)}`);
      for (const [column, line] of calculatorClicks('7')) await click(page, column, line);
      assert.equal(display(await screenText(page)), '7.');
      await page.close();
    });
  }

  test('a change of device pixel ratio alone, with no resize, shows the screen anew at its scale', async () => {
    const page = await openCalculator(browser);
    for (const ratio of [1.25, 3]) {
      await page.setViewport({ width: 1280, height: 800, deviceScaleFactor: ratio });
      await page.waitForFunction((scale) => Math.abs(document.getElementById('screen').getBoundingClientRect().width *
                                                     window.devicePixelRatio - 720 * scale) < 0.5,
                                 { timeout: kTimeout }, fittingScale(1280, 800, ratio));
      assert.equal((await shownScreen(page)).wrong, 0);
    }
    await page.close();
  });

  test('typed keys compute 2+3*4 Enter = 20., and "Shut Program" ends with exit status 0', async () => {
    const page = await openCalculator(browser);
    await page.keyboard.type('2+3*4');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('announcement').textContent === '20.',
                               { timeout: kTimeout });
    assert.equal(display(await screenText(page)), '20.');
    await click(page, 60, 20, 'right');
    const text = await screenText(page);
    const line = text.split('\n').findIndex((shown) => shown.includes('Shut Program')) + 1;
    assert.ok(line > 0, `no menu on the screen:\n${text}`);
    await click(page, row(text, line).indexOf('Shut Program') + 3, line);
    await page.waitForFunction(() => window.tabulon.state === 'ended', { timeout: kTimeout });
    assert.equal(await page.evaluate(() => document.getElementById('exit-status').textContent), '0');
    await page.close();
  });

  test('capital X multiplies and p, m, g and l work the memory', async () => {
    const page = await openCalculator(browser);
    for (const [keys, shown] of kMemoryKeySteps) {
      if (typeof keys === 'string') await page.keyboard.type(keys);
      else await page.keyboard.press(keys[0]);
      if (!shown) continue;
      await page.waitForFunction((source) => new RegExp(source).test(
        document.getElementById('screen-text').textContent.split('\n')[2].trim()), { timeout: kTimeout }, shown.source);
    }
    await page.close();
  });

  test('in a 600 x 800 window the calculator\'s window is whole in view and clicks land', async () => {
    const page = await openCalculator(browser, { width: 600, height: 800 });
    const box = await (await page.$('#screen')).boundingBox();
    assert.ok(box.x >= 0 && box.x + 46 * box.width / 80 <= 600 && box.y + 21 * box.height / 25 <= 800, JSON.stringify(box));
    for (const [column, line] of calculatorClicks('7')) await click(page, column, line);
    assert.equal(display(await screenText(page)), '7.');
    await page.close();
  });
});
