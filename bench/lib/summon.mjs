// The summon figure: with keepRunning on and the window hidden, `glyphery --toggle` (the summon
// shortcut ends in the same show) → the search box focused and the grid painted, against a bare
// GTK window with a web view (glyphery-summon-reference) shown by the same request over the same
// socket code, alternately, under a window manager (openbox) on an Xvfb of its own.
//
// Both pages are observed alike: a watcher armed through WebDriver while the window is hidden
// waits for the first animation frame in which the document is visible, has the focus and its
// text box is the focused element, and takes the time once that frame is rendered (a message
// posted from the frame's callback runs after its style, layout and paint), as the other figures
// take "painted". The clock starts just before the request's process is spawned; both ends are
// epoch times (the page's performance.timeOrigin + now()).
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { realisticStore } from './realistic-store.mjs';
import { fmtMs, fmtRatio, median, pairedRatio } from './stats.mjs';

const harness = await import('../../ui/app-tests/harness.mjs');
const { appEnvironment, makeProfile, startWindowManager, startXvfb, waitFor } = harness;
const { Launch } = await import('./app.mjs');

export const SUMMON_GOAL = 1.2;
const SEARCH_BOX = '.search-box input';
const REFERENCE_BOX = '#reference-input';
// The moments of a show, from the request's spawn; the last is the figure.
const STEPS = ['answered', 'visible', 'shownEvent', 'firstFrame', 'firstFrameRendered', 'focus', 'painted'];

const epochNow = () => performance.timeOrigin + performance.now();

// Armed while the window is hidden; window.__summonShown settles with the epoch times of the
// show's moments once the frame that shows the focused text box has been rendered.
const ARM_WATCHER = `
  const box = arguments[0];
  const at = () => performance.timeOrigin + performance.now();
  const marks = { visible: null, shownEvent: null, firstFrame: null, firstFrameRendered: null, focus: null, painted: null };
  const onVisibility = () => { if (document.visibilityState === 'visible') marks.visible ??= at(); };
  const onShownEvent = () => { marks.shownEvent ??= at(); };
  const onFocus = (event) => { if (event.target === window) marks.focus ??= at(); };
  document.addEventListener('visibilitychange', onVisibility);
  window.addEventListener('glyphery-window-shown', onShownEvent);
  window.addEventListener('focus', onFocus);
  const ready = () => document.visibilityState === 'visible' && document.hasFocus()
    && document.activeElement === document.querySelector(box);
  window.__summonShown = new Promise((resolve) => {
    const onFrame = () => {
      if (document.visibilityState === 'visible' && marks.firstFrame === null) {
        marks.firstFrame = at();
        const rendered = new MessageChannel();
        rendered.port1.onmessage = () => { marks.firstFrameRendered = at(); };
        rendered.port2.postMessage(0);
      }
      if (!ready()) { requestAnimationFrame(onFrame); return; }
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        marks.painted = at();
        document.removeEventListener('visibilitychange', onVisibility);
        window.removeEventListener('glyphery-window-shown', onShownEvent);
        window.removeEventListener('focus', onFocus);
        resolve(marks);
      };
      channel.port2.postMessage(0);
    };
    requestAnimationFrame(onFrame);
  });
  return document.visibilityState;`;

/** One side of the figure: a running copy (ours or the reference), its hide and its summon. */
class Side {
  constructor(name, binary, launch, profile, display, box) {
    this.name = name;
    this.binary = binary;
    this.launch = launch;
    this.profile = profile;
    this.box = box;
    const env = { ...process.env, ...appEnvironment(profile, display.display) };
    delete env.WAYLAND_DISPLAY;
    this.env = env;
  }

  get session() {
    return this.launch.session;
  }

  /** Another start with `--toggle`, run to its end; resolves with the epoch time it ended. */
  toggle() {
    return new Promise((resolve, reject) => {
      const child = spawn(this.binary, ['--toggle'], { env: this.env, stdio: 'ignore' });
      const limit = setTimeout(() => child.kill('SIGKILL'), 20000);
      child.once('error', reject);
      child.once('exit', (status) => {
        clearTimeout(limit);
        const ended = epochNow();
        if (status === 0) resolve(ended);
        else reject(new Error(`${this.name} --toggle ended with ${status}`));
      });
    });
  }

  /** Hidden as a user leaves it: ours after a click moved the focus onto a cell, by Escape's path. */
  async hide(focusCell = true) {
    if (this.name === 'app') {
      if (focusCell) await this.session.execute(`document.querySelector('.emoji-list .emoji-cell')?.focus();`);
      const hidden = await this.session.invoke('hide_window');
      if (!hidden.ok || hidden.value !== true) throw new Error(`hide_window: ${JSON.stringify(hidden)}`);
    } else {
      await this.toggle();
    }
    await waitFor(() => this.session.execute(`return document.visibilityState === 'hidden'`), 20000, 20);
  }

  /** Ends the copy (ours keeps running hidden after its session, so it is asked to quit first) and removes its HOME. */
  async close() {
    if (this.name === 'app') {
      await new Promise((resolve) => {
        const child = spawn(this.binary, ['--quit'], { env: this.env, stdio: 'ignore' });
        child.once('exit', resolve);
        child.once('error', resolve);
      });
    }
    await this.launch.close().catch(() => {});
    rmSync(this.profile.home, { recursive: true, force: true });
  }

  /** The request → the focused text box painted, with the moments between (ms from the spawn). */
  async summon() {
    const state = await this.session.execute(ARM_WATCHER, [this.box]);
    if (state !== 'hidden') throw new Error(`${this.name}: the window was ${state} before the summon`);
    const start = epochNow();
    const answered = this.toggle();
    const marks = await this.session.executeAsync(`return await window.__summonShown;`);
    const steps = { ...marks, answered: await answered };
    return Object.fromEntries(STEPS.map((step) => [step, steps[step] === null ? null : steps[step] - start]));
  }
}

async function startSide(name, binary, display, store) {
  const profile = makeProfile();
  if (store) {
    mkdirSync(dirname(profile.storeFile), { recursive: true });
    writeFileSync(profile.storeFile, JSON.stringify(store));
  }
  const launch = await Launch.start(display, binary, { profile });
  return new Side(name, binary, launch, profile, display, name === 'app' ? SEARCH_BOX : REFERENCE_BOX);
}

/**
 * `pairs` summons of each, alternately, each after the window was hidden for `hiddenMs`, after
 * one summon of each that is not counted (the first after start runs code for the first time).
 * `focusCell`: a cell has the focus when ours hides (after a click), else the search box keeps it;
 * `prepare(session)` may change our page first, for a closer look; `log` gets a line per pair.
 */
export async function measureSummon({
  app,
  reference,
  pairs,
  hiddenMs = 3000,
  focusCell = true,
  prepare = async () => {},
  log = () => {},
}) {
  // WebDriver waits long for a program that cannot start; a missing one is said at once.
  for (const binary of [app, reference]) if (!existsSync(binary)) throw new Error(`${binary} is not built`);
  const display = await startXvfb(1600, 1000);
  const stopWindowManager = await startWindowManager(display);
  const sides = [];
  try {
    const ours = await startSide('app', app, display, { ...realisticStore(), keepRunning: true });
    sides.push(ours);
    await ours.launch.firstGrid();
    await prepare(ours.session);
    const bare = await startSide('reference', reference, display, null);
    sides.push(bare);
    const samples = { app: [], reference: [] };
    for (let i = -1; i < pairs; i++) {
      for (const side of [ours, bare]) {
        await side.hide(focusCell);
        await sleep(hiddenMs);
        const shown = await side.summon();
        if (i >= 0) samples[side.name].push(shown);
      }
      if (i >= 0) {
        const [a, b] = [samples.app[i], samples.reference[i]];
        const moments = (x) => STEPS.map((step) => (x[step] === null ? '–' : fmtMs(x[step]))).join(' ');
        log(
          `summon ${i + 1}/${pairs}: ${fmtMs(a.painted)} ms, reference ${fmtMs(b.painted)} ms (${STEPS.join(' ')}: ${moments(a)} | ${moments(b)})`,
        );
      }
    }
    return samples;
  } finally {
    for (const side of sides) await side.close();
    await stopWindowManager();
    await display.stop();
  }
}

/** The figure and its breakdown: medians of each moment, ours and the reference's. */
export function summonFigure(samples) {
  const painted = pairedRatio(
    samples.app.map((x) => x.painted),
    samples.reference.map((x) => x.painted),
  );
  const steps = (list) =>
    Object.fromEntries(
      STEPS.map((step) => {
        const known = list.map((x) => x[step]).filter((v) => v !== null);
        return [step, known.length ? median(known) : null];
      }),
    );
  return { painted, steps: { app: steps(samples.app), reference: steps(samples.reference) } };
}

/**
 * The table's row and results.json's figure `summon` (value and reference: the medians in ms;
 * ratio: the median of the per-pair ratios), through run.mjs's `row` and `record`; then a row of
 * the breakdown: each moment's median, ours / the reference's.
 */
export function reportSummon(samples, { row, record }) {
  const { painted, steps } = summonFigure(samples);
  const round = (x) => (x === null ? null : Math.round(x * 100) / 100);
  const met = painted.ratio.median <= SUMMON_GOAL;
  const verdict = record(
    'summon',
    round(painted.a.median),
    round(painted.b.median),
    round(painted.ratio.median),
    SUMMON_GOAL,
    met,
  );
  row(
    '7 Summon: `--toggle` on the hidden window → search box focused, grid painted (ms)',
    fmtMs(painted.a.median),
    fmtMs(painted.b.median),
    fmtRatio(painted.ratio),
    `≤ ${SUMMON_GOAL}×: ${verdict}`,
  );
  const shown = (x) => (x === null ? '–' : fmtMs(x));
  const moments = STEPS.filter((step) => step !== 'painted');
  row(
    `7 Summon, moments from the request (ms, medians): ${moments.join(' / ')}`,
    moments.map((step) => shown(steps.app[step])).join(' / '),
    moments.map((step) => shown(steps.reference[step])).join(' / '),
    '',
    '',
  );
}
