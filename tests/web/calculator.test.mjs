// The calculator's page in chromium: it starts from disk and over HTTP,
// computes with clicks and typed keys, ends through its menu with its exit
// status, reports a heap fault, and draws exactly what the native program's
// screenshot shows.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  calculatorClicks, canvasPixels, click, comparePixels, display, fileUrl, fittingScale, kHeight, kTimeout, kWidth,
  launchBrowser, moveTo, nativeScreenshot, openPage, row, screenText, serveWebBuild, shownScreen, waitForScreen,
  waitIdle,
} from './browser.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// The calculator in a context of its own whose page may read and write the
// clipboard, once it shows its first screen.
async function openWithClipboard() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const page = await context.newPage();
  await page.goto(fileUrl('tabulon.html'));
  await waitForScreen(page, (text) => display(text) === '0.');
  return { context, page };
}

describe('the calculator page', () => {
  test('starts from disk and over HTTP and shows the calculator', async () => {
    const server = await serveWebBuild();
    try {
      for (const url of [fileUrl('tabulon.html'), server.url('tabulon.html')]) {
        const page = await openPage(browser, url);
        const text = await waitForScreen(page, (shown) => display(shown) === '0.');
        assert.equal(row(text, 1).trim(), 'Tabulon', url);
        assert.equal(await page.title(), 'Tabulon');
        const size = await page.locator('#screen').evaluate((canvas) => [canvas.width, canvas.height]);
        assert.deepEqual(size, [kWidth, kHeight]);
        assert.deepEqual(page.errors, []);
        await page.close();
      }
    } finally {
      await server.close();
    }
  });

  test('clicks on the canvas compute 12.5 x 4 = 50.', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    for (const [column, line] of calculatorClicks('12.5x4=')) await click(page, column, line);
    assert.equal(display(await waitForScreen(page, (text) => display(text) === '50.')), '50.');
    await page.close();
  });

  test('typed keys compute 2+3*4 Enter = 20., and the number is announced', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    assert.equal(await page.getAttribute('#announcement', 'aria-live'), 'polite');
    assert.equal(await page.textContent('#announcement'), '0.');
    await page.keyboard.type('2+3*4');
    await page.keyboard.press('Enter');
    assert.equal(display(await waitForScreen(page, (text) => display(text) === '20.')), '20.');
    await page.waitForFunction(() => document.getElementById('announcement').textContent === '20.');
    await page.close();
  });

  test('Ctrl+V types the pasted text and Ctrl+C copies the display\'s number', async () => {
    const { context, page } = await openWithClipboard();
    await page.evaluate(() => navigator.clipboard.writeText('12.5x4'));
    await page.keyboard.press('Control+V');
    await page.keyboard.press('Enter');
    assert.equal(display(await waitForScreen(page, (text) => display(text) === '50.')), '50.');
    await page.evaluate(() => navigator.clipboard.writeText(''));
    await page.keyboard.press('Control+C');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), '50.');
    await context.close();
  });

  test('a press dragged off the canvas and released outside it clicks nothing', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    await moveTo(page, ...calculatorClicks('8')[0]);
    await page.mouse.down();
    await waitIdle(page);
    await page.mouse.move(2, 2);  // one jump: no move lands on the canvas on the way
    await page.mouse.up();
    await waitIdle(page);
    for (const [column, line] of calculatorClicks('7')) await click(page, column, line);
    assert.equal(display(await waitForScreen(page, (text) => display(text) !== '0.')), '7.');
    await page.close();
  });

  test('a long paste is typed while the page stays live, every key of it', async () => {
    const { context, page } = await openWithClipboard();
    // More keys than the 4096 the run core keeps waiting.
    await page.evaluate(() => navigator.clipboard.writeText('1+'.repeat(2100) + '='));
    await page.keyboard.press('Control+V');
    // The page answers while the keys are worked: a running total shows.
    const sums = new Set();
    const deadline = Date.now() + 2 * kTimeout;
    while (!sums.has('2100.') && Date.now() < deadline) sums.add(display(await screenText(page)));
    assert.ok(sums.has('2100.'), [...sums].join(' '));
    assert.ok([...sums].some((sum) => /^[1-9]\d{0,3}\.$/.test(sum) && sum !== '2100.'), [...sums].join(' '));
    await context.close();
  });

  test('a paste too large to be meant as keys types nothing, and the page goes on', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', '1+'.repeat(600000));
      document.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    for (const [column, line] of calculatorClicks('7')) await click(page, column, line);
    assert.equal(display(await waitForScreen(page, (text) => display(text) !== '0.')), '7.');
    await page.close();
  });

  test('the screen is shown at the largest whole scale that fits, and crisp', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'), { width: 1500, height: 1000 });
    const shown = await page.locator('#screen').evaluate((canvas) => ({
      width: canvas.getBoundingClientRect().width, height: canvas.getBoundingClientRect().height,
      rendering: getComputedStyle(canvas).imageRendering,
    }));
    assert.deepEqual(shown, { width: 1440, height: 800, rendering: 'pixelated' });
    // Smaller than the screen: a view at a scale that is not whole
    // (access.test.mjs), and back.
    await page.setViewportSize({ width: 500, height: 300 });
    await page.waitForFunction(() => window.tabulon.layout.smooth);
    // A click lands on the cell under it at any scale.
    await page.setViewportSize({ width: 1500, height: 1000 });
    await page.waitForFunction(() => document.getElementById('screen').getBoundingClientRect().width === 1440);
    for (const [column, line] of calculatorClicks('7')) await click(page, column, line);
    assert.equal(display(await waitForScreen(page, (text) => display(text) === '7.')), '7.');
    await page.close();
  });

  // Device pixel ratios 1.25 and 1.5 are laptops' usual zooms; at 3 the
  // canvas's size in CSS pixels is no whole number of layout units. Each
  // shows the whole screen at a whole scale with digit keys of 44 CSS px
  // (smaller ones show a view: access.test.mjs).
  const kDisplays = [
    [1, 1280, 800], [1, 1001, 777], [2, 1280, 800], [2, 1001, 777], [3, 1280, 800], [3, 1001, 777],
    [1.5, 1001, 777], [1.5, 1280, 800], [1.25, 1201, 777], [1.25, 1201, 700], [1.25, 1280, 800], [1.75, 1280, 800],
  ];
  for (const [ratio, width, height] of kDisplays) {
    test(`at device pixel ratio ${ratio} in ${width} x ${height} every device pixel shows its screen pixel`, async () => {
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: ratio });
      const page = await context.newPage();
      await page.goto(fileUrl('tabulon.html'));
      await waitForScreen(page, (text) => display(text) === '0.');
      const shown = await shownScreen(page);
      assert.equal(shown.scale, fittingScale(width, height, ratio));
      assert.equal(shown.wrong, 0, `wrong device pixels: ${JSON.stringify(shown)}`);
      // Centred, to the device pixel, with the controls below it where
      // they fit.
      const band = await page.evaluate(() => document.getElementById('controls').offsetHeight * devicePixelRatio);
      const room = shown.shotHeight - kHeight * shown.scale;
      assert.ok(Math.abs(shown.left - (shown.shotWidth - kWidth * shown.scale) / 2) <= 1, JSON.stringify(shown));
      assert.ok(Math.abs(shown.top - (room >= band ? room - band : room) / 2) <= 1, JSON.stringify({ shown, band }));
      // A click lands on the cell under it.
      for (const [column, line] of calculatorClicks('7')) await click(page, column, line);
      assert.equal(display(await waitForScreen(page, (text) => display(text) === '7.')), '7.');
      await context.close();
    });
  }

  test('"Shut Program" in the right-click menu ends with exit status 0', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    const menuCalled = await page.locator('#screen').evaluate((canvas) => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      canvas.dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.equal(menuCalled, true, 'the browser menu stays closed over the canvas');
    await click(page, 60, 20, 'right');
    const text = await waitForScreen(page, 'Shut Program');
    const line = text.split('\n').findIndex((shown) => shown.includes('Shut Program')) + 1;
    const column = text.split('\n')[line - 1].indexOf('Shut Program') + 3;
    await click(page, column, line);
    await page.waitForFunction(() => window.tabulon.state === 'ended');
    assert.equal(await page.textContent('#exit-status'), '0');
    assert.equal(await page.locator('#restart').isVisible(), true);
    // Starting again brings a fresh calculator.
    await page.click('#restart');
    await waitForScreen(page, (shown) => display(shown) === '0.');
    assert.equal(await page.locator('#ending').isVisible(), false);
    await page.close();
  });

  test('a heap fault is reported on the screen and ends with its status', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html') + '?heap=2000');
    await page.waitForFunction(() => window.tabulon.state === 'ended');
    assert.equal(await page.textContent('#exit-status'), '203');
    const text = await screenText(page);
    assert.match(text, /Fault 203 intercepted at memory location [0-9A-F]{4}:[0-9A-F]{4}/);
    assert.match(text, /Heap overflow error/);
    await page.close();
  });

  test('a bad option in the address ends at once with its message and status 2', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html') + '?heap=lots');
    await page.waitForFunction(() => window.tabulon.state === 'ended');
    assert.equal(await page.textContent('#exit-status'), '2');
    assert.match(await page.textContent('#ending'), /--heap needs a whole number/);
    await page.close();
  });

  test('a trap ends the run with a readable message and a status, and the page starts again', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    await click(page, 20, 12);
    // The next frame the program hands the canvas fails as the engine
    // fails a program that overflows its call stack: the error unwinds
    // through the resumed program and out of the click's event.
    await page.evaluate(() => {
      const draw = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function() {
        CanvasRenderingContext2D.prototype.putImageData = draw;
        throw new RangeError('Maximum call stack size exceeded');
      };
    });
    await click(page, 25, 12);
    await page.waitForFunction(() => window.tabulon.state === 'ended');
    assert.equal(await page.textContent('#exit-status'), '202');
    assert.match(await page.textContent('#ending'), /fault.*Maximum call stack size exceeded/s);
    assert.equal(display(await screenText(page)), '1.', 'the last screen stays');
    await page.click('#restart');
    for (const [column, line] of calculatorClicks('7')) await click(page, column, line);
    await waitForScreen(page, (text) => display(text) === '7.');
    await page.close();
  });

  test('the canvas equals the native screenshot of the same session', async () => {
    const session = calculatorClicks('12.5x4=');
    const native = nativeScreenshot('tabulon', session.map(([column, line]) => `click ${column} ${line}`));
    const page = await openPage(browser, fileUrl('tabulon.html'));
    for (const [column, line] of session) await click(page, column, line);
    await waitForScreen(page, (text) => display(text) === '50.');
    const difference = comparePixels(await canvasPixels(page), native.rgba);
    assert.equal(difference.differing, 0, `first differing pixel: ${JSON.stringify(difference.first)}`);
    await page.close();
  });
});
