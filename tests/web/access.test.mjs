// The calculator's page for everyone, in chromium: on a phone (taps, a long
// press), in a narrow window, with the keyboard alone (the browser's keys
// stay the browser's, Tab leaves the screen, the menu key) and with a screen
// reader (the screen's text, the live region, the named buttons, the key
// help).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  calculatorClicks, display, fileUrl, kHeight, kMemoryKeySteps, kTimeout, kWidth, launchBrowser, openPage, row,
  screenText,
  waitForScreen, waitIdle,
} from './browser.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

const kColumns = 80, kRows = 25;

// A page in a context of its own, once the calculator shows '0.'.
async function openCalculator(options) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(fileUrl('tabulon.html'));
  await waitForScreen(page, (text) => display(text) === '0.');
  return { context, page };
}

// The CSS rectangle of cells columns first..last, rows top..bottom (1-based).
async function cellsBox(page, first, top, last, bottom) {
  const box = await page.locator('#screen').boundingBox();
  const width = box.width / kColumns, height = box.height / kRows;
  return { x: box.x + (first - 1) * width, y: box.y + (top - 1) * height,
           width: (last - first + 1) * width, height: (bottom - top + 1) * height };
}

// The calculator's window (46 x 21 cells at the top left) lies whole in
// the viewport.
async function assertWindowInView(page) {
  const window = await cellsBox(page, 1, 1, 46, 21);
  const viewport = page.viewportSize();
  const slack = 0.01;
  assert.ok(window.x >= -slack && window.y >= -slack && window.x + window.width <= viewport.width + slack &&
            window.y + window.height <= viewport.height + slack, JSON.stringify({ window, viewport }));
}

async function cellCentre(page, column, line) {
  const box = await cellsBox(page, column, line, column, line);
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function menuShown(page) {
  return (await waitForScreen(page, 'Shut Program')).includes('Restart Program');
}

describe('the page on a phone and in a narrow window', () => {
  test('a 390 x 844 phone at ratio 3: the window whole, big keys, taps compute, a long press opens the menu', async () => {
    const { context, page } = await openCalculator({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                                     isMobile: true, hasTouch: true });
    await assertWindowInView(page);
    // A digit key (5 x 3 cells) as large as a window of 46 columns in 390 px
    // allows: 44 px high, 42.4 px wide.
    const key = await cellsBox(page, 18, 5, 22, 7);
    assert.ok(key.height >= 44 && key.width >= 390 / 46 * 5 - 0.01, JSON.stringify(key));
    for (const [column, line] of calculatorClicks('12+3=')) {
      const point = await cellCentre(page, column, line);
      await page.touchscreen.tap(point.x, point.y);
      await waitIdle(page);
    }
    assert.equal(display(await waitForScreen(page, (text) => display(text) === '15.')), '15.');
    // A finger held still for 500 ms.
    const cdp = await context.newCDPSession(page);
    const point = await cellCentre(page, 30, 19);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
    await page.waitForTimeout(700);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    assert.ok(await menuShown(page));
    assert.equal(display(await screenText(page)), '15.', 'the long press clicked no key');
    assert.deepEqual(page.errors, []);
    await context.close();
  });

  test('a finger dragging the title row drags the window and the page does not scroll', async () => {
    const { context, page } = await openCalculator({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                                     isMobile: true, hasTouch: true });
    const cdp = await context.newCDPSession(page);
    const from = await cellCentre(page, 10, 1), to = await cellCentre(page, 14, 4);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [from] });
    for (let step = 1; step <= 4; ++step) {
      const at = { x: from.x + (to.x - from.x) * step / 4, y: from.y + (to.y - from.y) * step / 4 };
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [at] });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    const text = await waitForScreen(page, (shown) => row(shown, 4).includes('Tabulon'));
    assert.match(row(text, 4), /^ {4}Tabulon/);
    assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY]), [0, 0]);
    await context.close();
  });

  for (const [width, height, ratio] of [[600, 800, 1], [500, 300, 1], [800, 451, 1.25]]) {
    test(`in ${width} x ${height} at ratio ${ratio} the window is whole in view, drawn sharp`, async () => {
      const { context, page } = await openCalculator({ viewport: { width, height }, deviceScaleFactor: ratio });
      await assertWindowInView(page);
      // Sharp bilinear: #view holds the screen scaled by a whole factor,
      // pixel for pixel, and is smoothed from there.
      const drawn = await page.evaluate(() => {
        const screen = document.getElementById('screen'), view = document.getElementById('view');
        const { factor, scale, smooth } = window.tabulon.layout;
        const a = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
        const b = view.getContext('2d').getImageData(0, 0, view.width, view.height).data;
        let wrong = 0;
        for (let y = 0; y < view.height; ++y) {
          for (let x = 0; x < view.width; ++x) {
            const i = (y * view.width + x) * 4, j = (Math.floor(y / factor) * screen.width + Math.floor(x / factor)) * 4;
            if (a[j] !== b[i] || a[j + 1] !== b[i + 1] || a[j + 2] !== b[i + 2]) ++wrong;
          }
        }
        return { factor, scale, smooth, wrong, size: [view.width, view.height], shown: !view.hidden,
                 rendering: getComputedStyle(view).imageRendering };
      });
      assert.equal(drawn.smooth, true);
      assert.equal(drawn.factor, Math.max(1, Math.floor(drawn.scale)));
      assert.deepEqual(drawn.size, [kWidth * drawn.factor, kHeight * drawn.factor]);
      assert.equal(drawn.wrong, 0);
      assert.equal(drawn.shown, true);
      assert.equal(drawn.rendering, 'auto');
      for (const [column, line] of calculatorClicks('7')) {
        const point = await cellCentre(page, column, line);
        await page.mouse.click(point.x, point.y);
      }
      await waitForScreen(page, (text) => display(text) === '7.');
      await context.close();
    });
  }

  test('the view pans when the pointer reaches its edge, and a click lands on the cell under it', async () => {
    const { context, page } = await openCalculator({ viewport: { width: 600, height: 800 } });
    const before = await page.locator('#screen').boundingBox();
    await page.mouse.move(300, 400);
    await page.mouse.move(599, 400);
    await waitIdle(page);
    const after = await page.locator('#screen').boundingBox();
    assert.ok(after.x < before.x, `the screen moved left: ${before.x} -> ${after.x}`);
    const point = await cellCentre(page, 20, 6);  // 7 where it is now
    await page.mouse.click(point.x, point.y);
    await waitForScreen(page, (text) => display(text) === '7.');
    await context.close();
  });
});

describe('the page with the keyboard alone', () => {
  // Each key and whether the page takes it (prevents the browser's default).
  const kKeys = [
    ['7', {}, true], ['X', { shiftKey: true }, true], ['p', {}, true], ['p', { ctrlKey: true }, true],
    ['Enter', {}, true], ['Escape', {}, true], ['a', {}, false], ['F5', {}, false], ['F11', {}, false],
    ['f', { ctrlKey: true }, false], ['t', { ctrlKey: true }, false], ['c', { ctrlKey: true }, false],
    ['Tab', {}, false], ['Tab', { shiftKey: true }, false], ['F1', {}, false], ['ArrowLeft', {}, false],
  ];
  test('the page takes only the keys of the key map', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    const taken = await page.evaluate((keys) => keys.map(([key, modifiers]) => {
      const event = new KeyboardEvent('keydown', { key, ...modifiers, bubbles: true, cancelable: true });
      document.getElementById('screen').dispatchEvent(event);
      return event.defaultPrevented;
    }), kKeys);
    assert.deepEqual(taken, kKeys.map(([, , expected]) => expected), JSON.stringify(kKeys.map(([key]) => key)));
    await page.close();
  });

  test('Tab leaves the screen, which shows a focus ring when the keyboard brings it back', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    const ringShown = () => page.evaluate(() => getComputedStyle(document.getElementById('ring')).display !== 'none');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    assert.equal(await ringShown(), false, 'no ring before the keyboard moves the focus');
    await page.keyboard.press('Tab');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    assert.equal(await ringShown(), true);
    await page.close();
  });

  for (const key of ['ContextMenu', 'Shift+F10']) {
    test(`${key} opens the program menu`, async () => {
      const page = await openPage(browser, fileUrl('tabulon.html'));
      await page.keyboard.press(key);
      assert.ok(await menuShown(page));
      await page.close();
    });
  }

  test('capital X multiplies and p, g, l and m work the memory', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    // The display with the indicator's letter before it.
    for (const [keys, shown] of kMemoryKeySteps) {
      if (typeof keys === 'string') await page.keyboard.type(keys);
      else await page.keyboard.press(keys[0]);
      if (shown) await waitForScreen(page, (text) => shown.test(display(text)));
    }
    await page.close();
  });
});

describe('the page with a screen reader', () => {
  test('the screen\'s text reads the glyphs the screen shows', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    const text = await waitForScreen(page, (shown) => display(shown) === '0.');
    assert.match(row(text, 6), /√/, 'the square-root key');
    assert.match(row(text, 15), /x²/, 'the square key');
    assert.match(row(text, 18), /✕\s+Enable sensitive button/, 'a checked box');
    await page.close();
  });

  test('the live region tells the error state and the memory', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    const announced = (text) => page.waitForFunction((wanted) =>
      document.getElementById('announcement').textContent === wanted, text, { timeout: kTimeout });
    await page.keyboard.type('1/0=');
    await announced('1. Error, C clears it');
    await page.keyboard.press('Escape');
    await page.keyboard.type('5');
    await page.keyboard.press('Control+P');
    await announced('5. Memory');
    await page.close();
  });

  test('28 named buttons compute 12 + 3 = by themselves', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    const names = await page.getByRole('group', { name: 'Calculator keys' }).getByRole('button').allTextContents();
    assert.equal(names.length, 28);
    for (const name of ['7', 'plus', 'equals', 'square root', 'memory plus', 'off']) assert.ok(names.includes(name), name);
    for (const name of ['1', '2', 'plus', '3', 'equals']) {
      await page.getByRole('button', { name, exact: true }).focus();
      await page.keyboard.press('Enter');
      await waitIdle(page);
    }
    assert.equal(display(await waitForScreen(page, (text) => display(text) === '15.')), '15.');
    await page.close();
  });

  test('a hint on load, and the Keys button and ? open the key help, which names the memory keys', async () => {
    const page = await openPage(browser, fileUrl('tabulon.html'));
    assert.equal(await page.locator('#hint').isVisible(), true);
    assert.equal(await page.locator('#key-help').isVisible(), false);
    await page.click('#keys-button');
    assert.equal(await page.locator('#key-help').isVisible(), true);
    const help = await page.textContent('#key-help');
    for (const keys of ['Ctrl+P or p', 'Ctrl+Q or m', 'Ctrl+R or g', 'Ctrl+L or l']) assert.ok(help.includes(keys), keys);
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#key-help').isVisible(), false);
    await page.keyboard.press('?');
    assert.equal(await page.locator('#key-help').isVisible(), true);
    await page.close();
  });

  test('without WebAssembly the page says so', async () => {
    const context = await browser.newContext();
    await context.addInitScript(() => { delete window.WebAssembly; });
    const page = await context.newPage();
    await page.goto(fileUrl('tabulon.html'));
    await page.locator('#unsupported').waitFor({ state: 'visible', timeout: kTimeout });
    assert.equal(await page.textContent('#unsupported'), 'This browser cannot run WebAssembly');
    assert.equal(await page.locator('#ending').isVisible(), false);
    assert.match(await page.content(), /<noscript>/);
    await context.close();
  });
});
