// Measurements in the real window: the program (or the blank reference) launched through the
// real-app harness under Xvfb, driven with WebDriver, its memory read from /proc.
// GLYPHERY_BINARY must point at launcher.sh before the harness is imported (see run.mjs).
import { existsSync, mkdirSync, readFileSync, statSync, watch, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startSampler } from './proc-tree.mjs';
import { realisticStore } from './realistic-store.mjs';

const harness = await import('../../ui/app-tests/harness.mjs');
const { AppSession, makeProfile, waitFor } = harness;

const FIRST_GRID_MARK = 'glyphery:first-grid';
const DETAIL_CLICKS = 6;

function processGone(pid) {
  return !existsSync(`/proc/${pid}`);
}

/**
 * A running program: `binary` is build/glyphery or glyphery-blank. The launcher stamps the
 * epoch time and pid just before it execs the binary, which keeps that pid.
 */
export class Launch {
  static async start(display, binary, { seedStore = false, profile = makeProfile(), env = {} } = {}) {
    if (seedStore) {
      mkdirSync(join(profile.storeFile, '..'), { recursive: true });
      writeFileSync(profile.storeFile, JSON.stringify(realisticStore(), null, 2));
    }
    const stamp = join(profile.home, 'launch-stamp');
    let pid = 0;
    const sampler = startSampler(() => {
      if (!pid && existsSync(stamp)) pid = Number(readFileSync(stamp, 'utf8').split(' ')[0]) || 0;
      return pid;
    }, 50);
    try {
      const session = await AppSession.start(display, profile, {
        GLYPHERY_BENCH_TARGET: binary,
        GLYPHERY_BENCH_STAMP: stamp,
        ...env,
      });
      await session.command('POST', '/timeouts', { script: 180000 });
      const [stampPid, spawnNs] = readFileSync(stamp, 'utf8').trim().split(' ');
      pid = Number(stampPid);
      return new Launch(session, profile, sampler, pid, Number(BigInt(spawnNs) / 1000n) / 1000);
    } catch (error) {
      sampler.stop();
      throw error;
    }
  }

  constructor(session, profile, sampler, pid, spawnEpochMs) {
    this.session = session;
    this.profile = profile;
    this.sampler = sampler;
    this.pid = pid;
    this.spawnEpochMs = spawnEpochMs;
  }

  /** The page's report of its first painted grid: time from navigation start, and from spawn. */
  async firstGrid() {
    const mark = await waitFor(
      () =>
        this.session.execute(
          `const m = performance.getEntriesByName(arguments[0])[0];
           const at = (name) => performance.getEntriesByName(name)[0]?.startTime ?? null;
           const s = at('glyphery:catalogue-start');
           const e = at('glyphery:catalogue-end');
           return m ? {
             at: m.startTime,
             origin: performance.timeOrigin,
             catalogueMs: s !== null && e !== null ? e - s : null,
             scriptStartMs: at('glyphery:script-start'),
             scriptEvaluatedMs: at('glyphery:script-evaluated'),
           } : false;`,
          [FIRST_GRID_MARK],
        ),
      // A loaded machine can take tens of seconds to paint the first grid.
      120000,
      20,
    );
    return {
      inPageMs: mark.at,
      fromSpawnMs: mark.origin + mark.at - this.spawnEpochMs,
      catalogueMs: mark.catalogueMs,
      // From navigation start: the script loaded and compiled, and all its modules run (the blank page has neither).
      scriptStartMs: mark.scriptStartMs,
      scriptEvaluatedMs: mark.scriptEvaluatedMs,
    };
  }

  /** Scrolls the category list to its end a screen at a time, until every grid is drawn. */
  async scrollThroughCategories() {
    return this.session.executeAsync(`
      const list = document.querySelector('.emoji-list');
      if (!list) return 0;
      const frame = () => new Promise((r) => requestAnimationFrame(r));
      for (let top = 0; top <= list.scrollHeight; top += list.clientHeight) {
        list.scrollTo({ top, behavior: 'instant' });
        await frame();
        await frame();
      }
      for (let i = 0; i < 200 && document.querySelectorAll('.emoji-list .emoji-cell').length < 1914; i++) {
        list.scrollTo({ top: list.scrollHeight, behavior: 'instant' });
        await frame();
      }
      return document.querySelectorAll('.emoji-list .emoji-cell').length;`);
  }

  memory() {
    return this.sampler.now();
  }

  async close() {
    this.sampler.stop();
    await this.session.close();
    try {
      await waitFor(async () => processGone(this.pid), 8000, 50);
    } catch {
      // Left behind by the driver: ours, by its own pid.
      try {
        process.kill(this.pid, 'SIGKILL');
      } catch {
        /* already gone */
      }
    }
  }
}

/**
 * One cold start: first grid, memory settled after start, after scrolling every category
 * (the blank page has none; it just idles as long), and the peak over the whole run.
 * `profile` (a fresh HOME) is kept for the warm start that follows.
 */
export async function coldStart(display, binary, settleMs, profile) {
  const launch = await Launch.start(display, binary, { profile });
  try {
    const first = await launch.firstGrid();
    await sleep(settleMs);
    const afterStart = launch.memory();
    const scrollStart = Date.now();
    const cells = await launch.scrollThroughCategories();
    const scrolledFor = Date.now() - scrollStart;
    await sleep(settleMs);
    const afterScroll = launch.memory();
    const rssPeak = launch.sampler.peak;
    // The process's first selection and later ones; after the memory figures, which it would change.
    const detailMs = cells ? await timeDetailClicks(launch, DETAIL_CLICKS, 300) : [];
    return {
      detailMs,
      ...first,
      cells,
      scrolledFor,
      rssAfterStart: afterStart.rss,
      rssAfterScroll: afterScroll.rss,
      rssPeak,
      processes: afterScroll.names,
    };
  } finally {
    await launch.close();
  }
}

// Runs `action` at the start of a frame and resolves with the time until that frame has been
// rendered: the message posted from the frame's callback runs once layout and paint are done.
const TIMED_FRAME = `
  const timedFrame = (action, check) => new Promise((resolve) => requestAnimationFrame(() => {
    const start = performance.now();
    action();
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve({ ms: performance.now() - start, seen: check() });
    channel.port2.postMessage(0);
  }));
  const frame = () => new Promise((r) => requestAnimationFrame(r));`;

// The results as painted: the head's count, and the cells drawn down to the list's visible bottom
// (a long list draws only the rows in or near view), or the empty text.
const RESULTS_SHOWN = `
  const resultCount = () => {
    const head = document.querySelector('.section-head span');
    return head ? Number.parseInt(head.textContent, 10) : NaN;
  };
  const resultsShown = (expected) => {
    if (resultCount() !== expected) return false;
    if (expected === 0) return !!document.querySelector('.empty-state');
    const list = document.querySelector('.emoji-list-simple');
    const cells = list ? list.querySelectorAll('.emoji-cell') : [];
    if (cells.length === 0) return false;
    if (cells.length === expected) return true;
    return cells[cells.length - 1].getBoundingClientRect().bottom >= list.getBoundingClientRect().bottom;
  };`;

/** Prepares the search box of the program's window; returns the result count of each query. */
export async function expectedSearchCounts(launch, queries) {
  return launch.session.executeAsync(
    `${TIMED_FRAME}${RESULTS_SHOWN}
    const input = document.querySelector('.search-box input');
    const type = (value) => { input.value = value; input.dispatchEvent(new InputEvent('input', { bubbles: true, data: value, inputType: 'insertText' })); };
    const counts = [];
    for (const query of args[0]) {
      type(query);
      for (let i = 0; i < 5; i++) await frame();
      counts.push(resultCount());
      type('');
      for (let i = 0; i < 5; i++) await frame();
    }
    return counts;`,
    [queries],
  );
}

/** Keystroke → results painted for one query typed into the empty search box. */
export async function timeSearch(launch, query, expected) {
  return launch.session.executeAsync(
    `${TIMED_FRAME}${RESULTS_SHOWN}
    const [query, expected] = args;
    const input = document.querySelector('.search-box input');
    const type = (value) => { input.value = value; input.dispatchEvent(new InputEvent('input', { bubbles: true, data: value, inputType: 'insertText' })); };
    const shown = () => resultsShown(expected);
    const result = await timedFrame(() => type(query), shown);
    // Results that missed that frame count until the frame that shows them.
    let ms = result.ms;
    const start = performance.now() - ms;
    for (let i = 0; !shown() && i < 100; i++) { await frame(); ms = performance.now() - start; }
    type('');
    for (let i = 0; i < 4; i++) await frame();
    return { ms, sameFrame: result.seen };`,
    [query, expected],
  );
}

/** The reference: a keystroke into a bare input whose text is echoed, in the blank window. */
export async function prepareEchoInput(launch) {
  await launch.session.execute(`
    const input = document.createElement('input');
    const echo = document.createElement('div');
    input.id = 'bench-echo-input';
    echo.id = 'bench-echo';
    input.addEventListener('input', () => { echo.textContent = input.value; });
    document.body.append(input, echo);`);
}

export async function timeEcho(launch, text) {
  return launch.session.executeAsync(
    `${TIMED_FRAME}
    const input = document.getElementById('bench-echo-input');
    const echo = document.getElementById('bench-echo');
    const type = (value) => { input.value = value; input.dispatchEvent(new InputEvent('input', { bubbles: true, data: value, inputType: 'insertText' })); };
    const result = await timedFrame(() => type(args[0]), () => echo.textContent === args[0]);
    type('');
    for (let i = 0; i < 4; i++) await frame();
    return { ms: result.ms, sameFrame: result.seen };`,
    [text],
  );
}

/** The catalogue benchmark bundle run inside a window's web view (WebKitGTK's JavaScriptCore). */
export async function catalogueInWebView(launch, benchCode, runs) {
  await launch.session.execute(`(0, eval)(arguments[0]); return typeof globalThis.runCatalogueBench;`, [benchCode]);
  return launch.session.execute(`return globalThis.runCatalogueBench(arguments[0]);`, [runs]);
}

/**
 * A burst of `copies` clicks on emoji cells, `gapMs` apart, then a wait past the 1600 ms pause:
 * the store file's replacements and their size, seen from outside.
 */
export async function copyBurst(launch, copies, gapMs) {
  const folder = join(launch.profile.storeFile, '..');
  const name = 'glyphery-store.json';
  let writes = 0;
  const watcher = watch(folder, (event, file) => {
    if (file === name && event === 'rename' && existsSync(launch.profile.storeFile)) writes++;
  });
  try {
    await launch.session.executeAsync(
      `const cells = [...document.querySelectorAll('.emoji-list .emoji-cell')];
       for (let i = 0; i < args[0]; i++) {
         cells[i % cells.length].click();
         await new Promise((r) => setTimeout(r, args[1]));
       }`,
      [copies, gapMs],
    );
    await sleep(1600 + 1400);
  } finally {
    watcher.close();
  }
  const stored = JSON.parse(readFileSync(launch.profile.storeFile, 'utf8'));
  return { copies, writes, bytes: statSync(launch.profile.storeFile).size, recent: stored.recentEmojis?.length ?? 0 };
}

/**
 * One launch to its first grid with the given HOME: a cold start with a fresh one, a warm start
 * with that of an earlier launch (its caches: Mesa's shaders, WebKit's, fontconfig's, the peer's
 * IndexedDB). `during(launch)` measures more in the same window before it closes.
 */
export async function launchOnce(display, binary, profile, during = async () => undefined) {
  const launch = await Launch.start(display, binary, { profile });
  try {
    const first = await launch.firstGrid();
    return { ...first, ...(await during(launch)) };
  } finally {
    await launch.close();
  }
}

/**
 * Fontconfig matches made until the first grid (and `settleMs` after): the program runs with
 * FC_DEBUG=1, and the launcher sends the standard output of it and its web processes to a file.
 * Each FcFontMatch or FcFontSort prints one "Match"/"Sort" pattern heading.
 */
export async function fontconfigMatches(display, binary, settleMs) {
  const profile = makeProfile();
  const output = join(profile.home, 'fontconfig.log');
  const launch = await Launch.start(display, binary, {
    profile,
    env: { FC_DEBUG: '1', GLYPHERY_BENCH_STDOUT: output },
  });
  try {
    await launch.firstGrid();
    await sleep(settleMs);
  } finally {
    await launch.close();
  }
  const lines = readFileSync(output, 'utf8').split('\n');
  return lines.filter((line) => /^(Match|Sort) Pattern has/.test(line)).length;
}

/**
 * Click → detail pane painted: a cell is clicked at the start of an animation frame, and the
 * time runs to the end of the first frame whose pane shows that emoji (a message posted from the
 * frame's callback runs after its style, layout and paint). `count` cells are clicked in turn,
 * `gapMs` apart, further down the list each time; the first click is the first selection.
 */
export async function timeDetailClicks(launch, count, gapMs) {
  return launch.session.executeAsync(
    `${TIMED_FRAME}
    const [count, gapMs] = args;
    const cells = [...document.querySelectorAll('.emoji-list .emoji-cell')];
    const shows = (cell) => () => document.querySelector('.detail-pane .detail-emoji')?.textContent === cell.textContent;
    const times = [];
    for (let i = 0; i < count; i++) {
      const cell = cells[(i * 7 + 3) % cells.length];
      const result = await timedFrame(() => cell.click(), shows(cell));
      let ms = result.ms;
      const start = performance.now() - ms;
      for (let f = 0; !shows(cell)() && f < 600; f++) { await frame(); ms = performance.now() - start; }
      times.push(ms);
      await new Promise((r) => setTimeout(r, gapMs));
    }
    return times;`,
    [count, gapMs],
  );
}

/**
 * Frame times while the category list scrolls through all nine categories: a fixed step per
 * frame (a quick wheel or a dragged scroll bar), each frame's time the gap between consecutive
 * animation frame callbacks.
 */
export async function scrollFrameTimes(launch, stepPx) {
  return launch.session.executeAsync(
    `const list = document.querySelector('.emoji-list');
    list.scrollTo({ top: 0, behavior: 'instant' });
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    await frame();
    const gaps = [];
    let last = await frame();
    for (let i = 0; i < 5000; i++) {
      const before = list.scrollTop;
      list.scrollTo({ top: before + args[0], behavior: 'instant' });
      const now = await frame();
      gaps.push(now - last);
      last = now;
      if (list.scrollTop === before) break;
    }
    const titles = document.querySelectorAll('.emoji-list .emoji-category-title').length;
    return { gaps, titles, cells: document.querySelectorAll('.emoji-list .emoji-cell').length };`,
    [stepPx],
  );
}
