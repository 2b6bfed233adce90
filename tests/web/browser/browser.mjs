// The browser client in Debian's headless Chromium, driven by puppeteer-core, beside a
// desktop-protocol client (orvane-client) against a running OrvaneServer:
//
//   node browser.mjs --port DESKTOP_PORT --web-port WEB_PORT --client ORVANE_CLIENT --shots DIR
//
// Exits 0 when every check held; saves screenshots (desktop and phone width) into DIR.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import puppeteer from 'puppeteer-core';

const { values: args } = parseArgs({
  options: {
    port: { type: 'string' }, 'web-port': { type: 'string' }, client: { type: 'string' },
    shots: { type: 'string' },
  },
});
const BOUND = 15000;
const base = `http://127.0.0.1:${args['web-port']}/`;
const failures = [];
function check(ok, what) {
  if (!ok) { failures.push(what); console.log('FAILED: ' + what); }
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// orvane-client as a desktop user: commands on its standard input, its lines collected.
class Desktop {
  constructor() {
    this.lines = [];
    this.proc = spawn(args.client, ['--port', args.port, '--stay'], { stdio: ['pipe', 'pipe', 'inherit'] });
    let rest = '';
    this.proc.stdout.setEncoding('utf8');
    this.proc.stdout.on('data', (d) => {
      rest += d;
      const parts = rest.split('\n');
      rest = parts.pop();
      this.lines.push(...parts);
    });
  }
  send(command) { this.proc.stdin.write(command + '\n'); }
  count(...parts) { return this.lines.filter((l) => parts.every((p) => l.includes(p))).length; }
  async waitFor(parts, count = 1) {
    const until = Date.now() + BOUND;
    while (Date.now() < until) {
      if (this.count(...parts) >= count) return true;
      await sleep(20);
    }
    return false;
  }
  close() { this.proc.kill('SIGTERM'); }
}

async function textOf(page, selector) {
  return page.$eval(selector, (e) => e.textContent).catch(() => '');
}

async function waitText(page, selector, text) {
  try {
    await page.waitForFunction((s, t) => {
      const e = document.querySelector(s);
      return e && e.textContent.includes(t);
    }, { timeout: BOUND }, selector, text);
    return true;
  } catch (e) {
    return false;
  }
}

async function countMemos(page, text) {
  return page.$$eval('#memos li .text', (els, t) => els.filter((e) => e.textContent === t).length, text);
}

async function logIn(page, user, password) {
  await page.goto(base, { waitUntil: 'load' });
  await page.type('#login-user', user);
  await page.type('#login-password', password);
  await page.click('#login-button');
  await page.waitForSelector('#app-view:not([hidden])', { timeout: BOUND });
}

const profile = mkdtempSync(join(tmpdir(), 'orvane-chromium-'));
mkdirSync(args.shots, { recursive: true });
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  userDataDir: profile,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-dev-shm-usage'],
});
const lee = new Desktop();
try {
  lee.send('login lee lee1234');
  check(await lee.waitFor(['logged in as lee']), 'the desktop client logs in');

  // Log in and see the chart with presence; the page loads nothing from elsewhere.
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  const foreign = [];
  page.on('request', (r) => { if (!r.url().startsWith(base) && !r.url().startsWith('ws://127.0.0.1')) foreign.push(r.url()); });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  const started = Date.now();
  await logIn(page, 'kim', 'kim1234');
  await page.waitForSelector('.member[data-user="lee"] .dot.online', { timeout: BOUND });
  console.log(`page loaded and logged in within ${Date.now() - started} ms`);
  check(await waitText(page, '#me', '김민준'), 'the header names the user');
  check(await lee.waitFor(['CHANGE_ONSTATE', 'kim']), 'the desktop sees the browser user come online');

  // Search the chart by name and by ID.
  await page.type('#search', '박지');
  await page.waitForFunction(() => document.querySelectorAll('.member').length === 1, { timeout: BOUND });
  check(await page.$('.member[data-user="park"]') !== null, 'searching by name finds park');
  await page.$eval('#search', (e) => { e.value = ''; });
  await page.type('#search', 'cho');
  await page.waitForFunction(() => document.querySelectorAll('.member').length === 1, { timeout: BOUND });
  check(await page.$('.member[data-user="choi"]') !== null, 'searching by ID finds choi');
  await page.$eval('#search', (e) => { e.value = ''; e.dispatchEvent(new Event('input')); });

  // A memo from the page to the desktop client, once.
  await page.click('.member[data-user="lee"] input');
  await page.type('#memo-text', '브라우저에서 보낸 쪽지');
  await page.click('#send-button');
  check(await waitText(page, '#send-status', '보냈습니다'), 'the page confirms the memo');
  lee.send('memo lee 표시1');
  await lee.waitFor(['MEMO_COMMAND', '표시1']);
  check(lee.count('MEMO_COMMAND', '브라우저에서 보낸 쪽지') === 1, 'the memo reached the desktop once');

  // A memo from the desktop: shown with a badge.
  lee.send('memo kim 데스크톱에서 온 쪽지');
  check(await waitText(page, '#memos', '데스크톱에서 온 쪽지'), 'the desktop memo is shown');
  check(await textOf(page, '#badge') === '1', 'the badge counts the unread memo');
  await page.screenshot({ path: join(args.shots, 'web-desktop-chart.png') });
  await page.click('.tabs button[data-tab="memos"]');
  await page.screenshot({ path: join(args.shots, 'web-desktop-memos.png') });

  // Offline and back (network emulation): a memo sent meanwhile arrives once.
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  const dropped = await page.waitForSelector('#connection:not([hidden])', { timeout: BOUND }).then(() => true, () => false);
  check(dropped, 'the page notices it went offline');
  lee.send('memo kim 오프라인 중 쪽지');
  lee.send('memo lee 표시2');
  await lee.waitFor(['MEMO_COMMAND', '표시2']);
  await page.screenshot({ path: join(args.shots, 'web-desktop-offline.png') });
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  await page.waitForSelector('#connection[hidden]', { timeout: BOUND }).catch(() => {});
  check(await waitText(page, '#memos', '오프라인 중 쪽지'), 'the memo sent while offline arrives');
  await sleep(300);  // a second copy would arrive with the first
  check(await countMemos(page, '오프라인 중 쪽지') === 1, 'the memo sent while offline is shown once');
  check(await countMemos(page, '데스크톱에서 온 쪽지') === 1, 'no memo is shown twice after coming back');
  lee.send('memo kim 돌아온 뒤 쪽지');
  check(await waitText(page, '#memos', '돌아온 뒤 쪽지'), 'a memo after coming back is shown live');

  // Left memos at login, on a phone-sized page.
  lee.send('memo choi 부재 중에 남긴 쪽지');
  lee.send('memo lee 표시3');
  await lee.waitFor(['MEMO_COMMAND', '표시3']);
  const phoneContext = await browser.createBrowserContext();
  const phone = await phoneContext.newPage();
  await phone.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true });
  await phone.goto(base, { waitUntil: 'load' });
  await phone.screenshot({ path: join(args.shots, 'web-phone-login.png') });
  await phone.type('#login-user', 'choi');
  await phone.type('#login-password', 'choi1234');
  await phone.click('#login-button');
  await phone.waitForSelector('#app-view:not([hidden])', { timeout: BOUND });
  await phone.screenshot({ path: join(args.shots, 'web-phone-chart.png') });
  await phone.click('.tabs button[data-tab="memos"]');
  check(await waitText(phone, '#memos', '부재 중에 남긴 쪽지'), 'the left memo is shown at login');
  check(await countMemos(phone, '부재 중에 남긴 쪽지') === 1, 'the left memo is shown once');
  await phone.screenshot({ path: join(args.shots, 'web-phone-memos.png') });
  const phoneWidth = await phone.evaluate(() => document.documentElement.scrollWidth);
  check(phoneWidth <= 390, `nothing wider than the phone (${phoneWidth}px)`);

  // Log out: the desktop sees it.
  await page.click('#logout-button');
  await page.waitForSelector('#login-view:not([hidden])', { timeout: BOUND });
  check(await lee.waitFor(['CHANGE_OFFSTATE', 'kim']), 'the desktop sees the browser user log out');
  check(foreign.length === 0, 'nothing fetched from elsewhere: ' + foreign.join(', '));
  check(errors.length === 0, 'no script errors: ' + errors.join('; '));
} catch (e) {
  check(false, 'the run: ' + (e && e.stack || e));
} finally {
  lee.close();
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
console.log(failures.length ? `${failures.length} checks failed` : 'all checks held');
process.exit(failures.length ? 1 : 0);
