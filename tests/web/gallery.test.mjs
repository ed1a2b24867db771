// The gallery's page in chromium: its widgets answer the mouse, its paged
// list pages in from the swap file in the page's memory, an input line takes
// typed text, and the canvas equals the native screenshot.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  canvasPixels, click, comparePixels, fileUrl, launchBrowser, moveTo, nativeScreenshot, openPage, row,
  waitForScreen,
} from './browser.mjs';

const kResultRow = 3;  // "Last: ..." names what the last click changed

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

describe('the gallery page', () => {
  test('push buttons, check boxes and the paged list answer the mouse', async () => {
    const page = await openPage(browser, fileUrl('tabulon-gallery.html'));
    assert.equal(await page.title(), 'Tabulon Gallery');
    await waitForScreen(page, 'Code page 437');
    await click(page, 13, 5);  // the push button "Two"
    assert.match(row(await waitForScreen(page, 'Button 2'), kResultRow), /Last: Button 2: Two/);
    await click(page, 5, 9);  // the check box "Bold"
    const checked = await waitForScreen(page, 'Check box 1');
    assert.match(row(checked, kResultRow), /Bold: on/);
    assert.match(row(checked, 9), /✕\s+Bold/);  // the cross the toolkit draws at FBh
    // A line of the list, then its next page twice: lines 40 on come from
    // DISPLAY.SWP, which lives in the page's memory file system.
    await click(page, 60, 10);
    await click(page, 78, 23);
    await click(page, 78, 23);
    await moveTo(page, 40, 12);
    const paged = await waitForScreen(page, '40  28h');
    assert.match(row(paged, 4), /41 {2}29h {2}\)/);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('an input line takes typed text', async () => {
    const page = await openPage(browser, fileUrl('tabulon-gallery.html'));
    await click(page, 12, 17);  // the input line "City"
    await page.keyboard.type('Paris');
    await page.keyboard.press('Enter');
    assert.match(row(await waitForScreen(page, 'Paris'), 17), /City\s+Paris/);
    await page.close();
  });

  test('an input line takes a paste (Ctrl+V)', async () => {
    const context = await browser.newContext();
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const page = await context.newPage();
    await page.goto(fileUrl('tabulon-gallery.html'));
    await waitForScreen(page, 'Code page 437');
    await click(page, 12, 17);  // the input line "City"
    await page.evaluate(() => navigator.clipboard.writeText('Rome'));
    await page.keyboard.press('Control+V');
    await page.keyboard.press('Enter');
    assert.match(row(await waitForScreen(page, 'Rome'), 17), /City\s+Rome/);
    await context.close();
  });

  test('the canvas equals the native screenshot of the same session', async () => {
    const session = [[13, 5], [5, 9], [60, 10], [78, 23]];
    const native = nativeScreenshot('tabulon-gallery', session.map(([column, line]) => `click ${column} ${line}`));
    const page = await openPage(browser, fileUrl('tabulon-gallery.html'));
    for (const [column, line] of session) await click(page, column, line);
    await waitForScreen(page, '20  14h');
    const difference = comparePixels(await canvasPixels(page), native.rgba);
    assert.equal(difference.differing, 0, `first differing pixel: ${JSON.stringify(difference.first)}`);
    await page.close();
  });
});
