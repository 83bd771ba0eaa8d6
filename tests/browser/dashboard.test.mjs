// The dashboard in a real browser (Debian's chromium, headless), checked
// against the data file read with sqlite3. Started by tests/browser/run.sh,
// which sets DASHBOARD_EN, DASHBOARD_ZH, DASHBOARD_DB, PROFILE_DIR, SHOT_DIR.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

const env = process.env;
const en = env.DASHBOARD_EN;
const zh = env.DASHBOARD_ZH;

// Rows from the data file, read by the sqlite3 program.
function sql(query, ...params) {
  const args = ['-readonly', '-json', env.DASHBOARD_DB];
  let text = query;
  for (const p of params) text = text.replace('?', `'${String(p).replaceAll("'", "''")}'`);
  const out = execFileSync('sqlite3', [...args, text], { encoding: 'utf8' });
  return out.trim() ? JSON.parse(out) : [];
}

// Stored times are UTC text with milliseconds; a local day runs from one
// local midnight to the next (TZ is set by the runner).
const stored = (d) => d.toISOString().replace('T', ' ').replace('Z', '');
const iso = (d) =>
  `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
const localDay = (text) => {
  const [y, m, d] = text.split('-').map(Number);
  return new Date(y, m - 1, d);
};
const addDays = (d, n) => new Date(d.getFullYear(), d.getMonth(), d.getDate() + n);
const bounds = (first, days) => [stored(first), stored(addDays(first, days))];
const clock = (d) => d.toTimeString().slice(0, 8);

function appsBetween(begin, end) {
  return sql(
    `SELECT bundleID AS id, appName AS name, sum(duration) AS seconds, count(*) AS sessions
     FROM app_sessions WHERE startTime >= ? AND startTime < ? GROUP BY bundleID
     ORDER BY seconds DESC`, begin, end);
}

const near = (a, b, what) => assert.ok(Math.abs(a - b) < 0.01, `${what}: page ${a}, database ${b}`);
const secondsOf = async (locator) => Number(await locator.getAttribute('data-seconds'));

async function checkDay(page, dayText) {
  const [begin, end] = bounds(localDay(dayText), 1);
  const want = appsBetween(begin, end);
  assert.ok(want.length > 1, `the history has several applications on ${dayText}`);
  const bars = page.locator('section[aria-labelledby="apps"] svg rect.bar');
  assert.equal(await bars.count(), want.length, 'one bar per application');
  const rows = page.locator('table.apps tbody tr');
  for (let i = 0; i < want.length; ++i) {
    near(await secondsOf(bars.nth(i)), want[i].seconds, `bar ${i} (${want[i].name})`);
    assert.equal(await rows.nth(i).locator('th').innerText(), want[i].name, 'longest first');
    assert.equal(await rows.nth(i).locator('td').nth(1).innerText(), String(want[i].sessions));
  }
  const total = want.reduce((sum, a) => sum + a.seconds, 0);
  near(await secondsOf(page.locator('#total')), total, `total of ${dayText}`);
  return { begin, end, want };
}

const browser = await chromium.launchPersistentContext(env.PROFILE_DIR, {
  executablePath: '/usr/bin/chromium',
  headless: true,
  viewport: { width: 1100, height: 900 },
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
let failed = false;
try {
  const page = browser.pages()[0] ?? (await browser.newPage());
  page.setDefaultTimeout(10000);
  const today = new Date();
  // A past Wednesday: a full working day, and its week lies in the past.
  const day = iso(addDays(today, -(((today.getDay() + 4) % 7) || 7)));

  // The day view: bars, table and total are the database's.
  await page.goto(`${en}/dashboard?range=day&date=${day}`);
  const { begin, end } = await checkDay(page, day);
  // Today without arguments is today's day view.
  await page.goto(`${en}/dashboard`);
  await checkDay(page, iso(today));

  // The timeline's blocks carry each session's exact start, end and length.
  await page.goto(`${en}/dashboard?range=day&date=${day}`);
  const first = sql(`SELECT appName, startTime, duration FROM app_sessions
    WHERE startTime >= ? AND startTime < ? ORDER BY startTime LIMIT 1`, begin, end)[0];
  const start = new Date(first.startTime.replace(' ', 'T') + 'Z');
  const stop = new Date(start.getTime() + first.duration * 1000);
  const titles = await page.locator('svg.timeline rect.block > title').allTextContents();
  assert.equal(titles.length, sql(`SELECT count(*) AS n FROM app_sessions
    WHERE startTime >= ? AND startTime < ?`, begin, end)[0].n, 'one block per session');
  const tip = `${first.appName} — ${clock(start)} – ${clock(stop)}`;
  assert.ok(titles.some((t) => t.startsWith(tip)), `a block titled "${tip}"`);

  // The same sessions as a table under the timeline, the database's times,
  // reached from the timeline with the keyboard.
  const listed = await page.locator('table.day-sessions tbody tr').evaluateAll((rows) =>
    rows.map((r) => [...r.cells].map((c) => c.textContent)));
  const daySessions = sql(`SELECT appName, startTime, duration FROM app_sessions
    WHERE startTime >= ? AND startTime < ? ORDER BY startTime`, begin, end);
  assert.equal(listed.length, daySessions.length, 'one row per session of the day');
  daySessions.forEach((s, i) => {
    const from = new Date(s.startTime.replace(' ', 'T') + 'Z');
    const to = new Date(from.getTime() + s.duration * 1000);
    assert.deepEqual(listed[i].slice(0, 3), [clock(from), clock(to), s.appName], `row ${i}`);
  });
  await page.locator('section[aria-labelledby="timeline"] .chart-wrap').focus();
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-labelledby')),
    'day-sessions', 'Tab from the timeline reaches the session list');

  // The range buttons: week, back, forward, month, year, today, the date field.
  await page.getByRole('link', { name: 'Week', exact: true }).click();
  await page.waitForURL(/range=week/);
  const weekBars = page.locator('#per-period-chart-t ~ rect.bar');
  assert.equal(await weekBars.count(), 7, 'a week has seven days');
  const monday = addDays(localDay(day), -((localDay(day).getDay() + 6) % 7));
  assert.ok(page.url().endsWith(`date=${day}`), page.url());
  const weekWant = appsBetween(...bounds(monday, 7)).reduce((s, a) => s + a.seconds, 0);
  let weekSum = 0;
  for (let i = 0; i < 7; ++i) weekSum += await secondsOf(weekBars.nth(i));
  near(weekSum, weekWant, 'the week\'s days add up to the database');
  near(await secondsOf(page.locator('#total')), weekWant, 'week total');

  await page.getByRole('link', { name: /Previous/ }).click();
  await page.waitForURL(new RegExp(`date=${iso(addDays(localDay(day), -7))}`));
  await page.getByRole('link', { name: /Next/ }).click();
  await page.waitForURL(new RegExp(`range=week&date=${day}`));
  await page.getByRole('link', { name: 'Month', exact: true }).click();
  await page.waitForURL(/range=month/);
  const d = localDay(day);
  const monthDays = new Date(d.getFullYear(), d.getMonth() + 1, 0).getDate();
  assert.equal(await page.locator('#per-period-chart-t ~ rect.bar').count(), monthDays);
  await page.getByRole('link', { name: 'Year', exact: true }).click();
  await page.waitForURL(/range=year/);
  assert.equal(await page.locator('#per-period-chart-t ~ rect.bar').count(), 12, 'months');
  await page.getByRole('link', { name: 'Today', exact: true }).click();
  await page.waitForURL(new RegExp(`range=year&date=${iso(today)}`));
  await page.getByRole('link', { name: 'Day', exact: true }).click();
  await page.locator('input[type=date]').fill(day);
  await page.getByRole('button', { name: 'Show' }).click();
  await page.waitForURL(new RegExp(`range=day&date=${day}`));
  await checkDay(page, day);

  // One application's page from the day's table: its total is the database's.
  const top = appsBetween(begin, end)[0];
  await page.locator('table.apps tbody tr').first().locator('a').click();
  await page.waitForURL(new RegExp(`/dashboard/app/${top.id.replaceAll('.', '\\.')}\\?`));
  near(await secondsOf(page.locator('#total')), top.seconds, 'application total');
  assert.equal(await page.locator('table.sessions tbody tr').count(), top.sessions);

  // Screenshots of every view, light and dark, English and Chinese.
  const views = {
    day: `/dashboard?range=day&date=${day}`,
    week: `/dashboard?range=week&date=${day}`,
    month: `/dashboard?range=month&date=${day}`,
    year: `/dashboard?range=year&date=${day}`,
    app: `/dashboard/app/${encodeURIComponent(top.id)}?range=week&date=${day}`,
  };
  for (const [lang, base] of [['en', en], ['zh', zh]]) {
    // The page's language is the browser's, as a Chinese or English browser asks.
    await page.setExtraHTTPHeaders({ 'Accept-Language': lang === 'zh' ? 'zh-CN,zh;q=0.9' : 'en-US,en;q=0.9' });
    for (const scheme of ['light', 'dark']) {
      await page.emulateMedia({ colorScheme: scheme });
      for (const [view, path] of Object.entries(views)) {
        await page.goto(base + path);
        assert.equal(await page.locator('html').getAttribute('lang'), lang === 'zh' ? 'zh-CN' : 'en');
        await page.screenshot({ path: `${env.SHOT_DIR}/dashboard-${view}-${scheme}-${lang}.png`,
          fullPage: true });
      }
    }
  }
  // A phone: a 300-character name without a space, stored by another
  // program, widens no view beyond 390 px; charts keep readable text and the
  // whole name on hover.
  const longName = 'LongApplicationName'.repeat(16).slice(0, 300);
  const longId = `org.example.${'Long'.repeat(72)}`;
  const at = new Date(localDay(day).getTime() + 7 * 3600 * 1000);
  execFileSync('sqlite3', [env.DASHBOARD_DB, `INSERT INTO app_sessions
    (bundleID, appName, startTime, endTime, duration) VALUES ('${longId}', '${longName}',
    '${stored(at)}', '${stored(new Date(at.getTime() + 600000))}', 600)`]);
  const phone = await browser.newPage();
  await phone.setViewportSize({ width: 390, height: 844 });
  await phone.setExtraHTTPHeaders({ 'Accept-Language': 'en-US,en;q=0.9' });
  const phoneViews = { ...views, app: `/dashboard/app/${encodeURIComponent(longId)}?range=year&date=${day}` };
  for (const [view, path] of Object.entries(phoneViews)) {
    await phone.goto(en + path);
    const [wide, viewport] = await phone.evaluate(() =>
      [document.documentElement.scrollWidth, window.innerWidth]);
    assert.ok(wide <= viewport, `${view} at ${viewport} px is ${wide} px wide`);
    const smallest = await phone.evaluate(() => Math.min(...[...document.querySelectorAll(
      'svg.chart text')].map((t) => parseFloat(getComputedStyle(t).fontSize) *
      t.ownerSVGElement.getBoundingClientRect().width / t.ownerSVGElement.viewBox.baseVal.width)));
    assert.ok(smallest >= 9, `${view}: chart text drawn ${smallest.toFixed(1)} px high`);
    if (view !== 'app') {
      assert.ok((await phone.locator('table.apps th').allTextContents()).includes(longName),
        `${view}: the whole name in the table`);
      assert.ok((await phone.locator('svg.chart text > title').allTextContents()).includes(longName),
        `${view}: the whole name on hover in the chart`);
    }
    await phone.screenshot({ path: `${env.SHOT_DIR}/dashboard-${view}-phone-en.png`, fullPage: true });
  }
  console.log('ok: day, today, timeline, session list, range buttons, week, month, year, ' +
    'application, screenshots, a long name on a phone');
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
