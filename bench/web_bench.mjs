// Figures of the browser pages (make web-bench, or after make web: node
// bench/web_bench.mjs from the repository's root):
//   - each page's size, raw, gzip -9 and brotli compressed, and its
//     WebAssembly module's (tests/web/files.test.mjs holds the calculator's
//     page to at most 100,000 bytes gzipped);
//   - time from navigation to the first full frame in headless chromium
//     (goal: under 300 ms), and to the program's first wait for input (the
//     calculator drawn completely), the medians of several loads;
//   - main-thread busy time while the calculator sits idle for 5 s (goal:
//     under 1 %; the page must not poll);
//   - time from a click's release (the keys act on release) to the changed
//     frame: to the canvas being drawn, and to the next animation frame.
import { readFileSync } from 'node:fs';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { fileUrl, kTimeout, launchBrowser, pageModule, webBuild } from '../tests/web/browser.mjs';

const kLoads = 7;
const kIdleSeconds = 5;
const kClicks = 20;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function sizes() {
  for (const file of ['tabulon.html', 'tabulon-gallery.html']) {
    const bytes = readFileSync(`${webBuild}/${file}`);
    const module = pageModule(file);
    const brotli = (data) => brotliCompressSync(data, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    console.log(`${file}: ${bytes.length} bytes, ${gzipSync(bytes, { level: 9 }).length} gzipped, ` +
                `${brotli(bytes)} brotli; its module ${module.length} bytes, ` +
                `${gzipSync(module, { level: 9 }).length} gzipped`);
  }
}

async function firstFrame(browser) {
  const frames = [], idles = [];
  for (let i = 0; i < kLoads; ++i) {
    const page = await browser.newPage();
    await page.goto(fileUrl('tabulon.html'));
    await page.waitForFunction(() => window.tabulon && window.tabulon.firstIdleAt > 0, null, { timeout: kTimeout });
    const times = await page.evaluate(() => [window.tabulon.firstFrameAt, window.tabulon.firstIdleAt]);
    frames.push(times[0]);
    idles.push(times[1]);
    await page.close();
  }
  const list = (values) => values.map((t) => t.toFixed(0)).join(', ');
  console.log(`first full frame after navigation: median ${median(frames).toFixed(1)} ms (${list(frames)})`);
  console.log(`calculator complete, waiting for input: median ${median(idles).toFixed(1)} ms (${list(idles)})`);
}

async function idleBusy(browser) {
  const page = await browser.newPage();
  await page.goto(fileUrl('tabulon.html'));
  await page.waitForFunction(() => window.tabulon && window.tabulon.idle, null, { timeout: kTimeout });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const taskSeconds = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((metric) => metric.name === 'TaskDuration').value;
  const before = await taskSeconds();
  await page.waitForTimeout(kIdleSeconds * 1000);
  const busy = (await taskSeconds()) - before;
  console.log(`main thread busy while idle: ${(busy * 1000).toFixed(1)} ms in ${kIdleSeconds} s ` +
              `(${(busy * 100 / kIdleSeconds).toFixed(3)} %, the measuring calls included)`);
  await page.close();
}

async function clickToFrame(browser) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(fileUrl('tabulon.html'));
  await page.waitForFunction(() => window.tabulon && window.tabulon.idle, null, { timeout: kTimeout });
  // Each click's release time, and when the screen's text (drawn with the
  // frame) changed after it, and the animation frame that shows it.
  await page.evaluate(() => {
    window.clickTimes = [];
    let released = 0;
    window.addEventListener('mouseup', (event) => { released = event.timeStamp; }, true);
    new MutationObserver(() => {
      if (!released) return;
      const drawn = performance.now(), start = released;
      released = 0;
      requestAnimationFrame(() => window.clickTimes.push({ drawn: drawn - start, shown: performance.now() - start }));
    }).observe(document.getElementById('screen-text'), { childList: true, characterData: true, subtree: true });
  });
  const box = await page.locator('#screen').boundingBox();
  const at = (column, row) => [box.x + (column - 0.5) * box.width / 80, box.y + (row - 0.5) * box.height / 25];
  for (let i = 0; i < kClicks; ++i) {
    const [x, y] = i % 2 ? at(6, 6) : at(20, 12);  // 1 and C in turn: each click changes the display
    await page.mouse.click(x, y);
    await page.waitForFunction((count) => window.clickTimes.length >= count, i + 1, { timeout: kTimeout });
  }
  const times = await page.evaluate(() => window.clickTimes);
  console.log(`click release to changed frame: median ${median(times.map((t) => t.drawn)).toFixed(2)} ms drawn, ` +
              `${median(times.map((t) => t.shown)).toFixed(2)} ms to the next animation frame (${kClicks} clicks)`);
  await page.close();
}

sizes();
const browser = await launchBrowser();
try {
  await firstFrame(browser);
  await idleBusy(browser);
  await clickToFrame(browser);
} finally {
  await browser.close();
}
