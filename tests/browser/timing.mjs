// Page timings as the browser itself reports them (Navigation Timing Level
// 2), Debian's chromium headless asking as it always does (its own
// Accept-Encoding, a fresh navigation each time, nothing cached):
// requestStart to responseEnd (the server's time and the transfer) and
// startTime to domContentLoadedEventEnd (what the user waits for).
//   node timing.mjs <base-url> <times> <path> [<path>...]
// Prints one line per path: medians and maxima in milliseconds, bytes.
import { chromium } from 'playwright-core';

const [base, times, ...paths] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
try {
  const page = await browser.newPage();
  for (const path of paths) {
    const response = [];
    const ready = [];
    let bytes = 0;
    for (let i = 0; i < Number(times); ++i) {
      await page.goto(base + path, { waitUntil: 'domcontentloaded' });
      const t = await page.evaluate(() => {
        const n = performance.getEntriesByType('navigation')[0];
        return [n.responseEnd - n.requestStart, n.domContentLoadedEventEnd - n.startTime,
          n.transferSize];
      });
      response.push(t[0]);
      ready.push(t[1]);
      bytes = t[2];
    }
    console.log(`${path.padEnd(48)} response_ms median ${median(response).toFixed(2)} ` +
      `max ${Math.max(...response).toFixed(2)}  dom_ready_ms median ${median(ready).toFixed(2)} ` +
      `max ${Math.max(...ready).toFixed(2)}  transfer_bytes ${bytes}`);
  }
} finally {
  await browser.close();
}
