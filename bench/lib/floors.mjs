// The three floor references, made from one launch of the program under test, and checked to
// draw what it draws: screenshots of the program and of each reference in the same state, side by
// side with a count of the differing pixels, under build/bench/floors/.
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { captureInterface, launchFloor } from './floor-pages.mjs';
import { stageScrollFloor } from './scroll-floor.mjs';
import { stageSearchFloor } from './search-floor.mjs';
import { stageStartFloor } from './start-floor.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const sideBySide = join(here, 'side-by-side.py');
const repoRoot = join(here, '..', '..');
// The query whose results the check compares, and where the scrolled lists are compared.
const CHECKED_QUERY = '笑';
const CHECKED_SCROLL_PX = 4800;

/** Captures the program's pages and stages the three references; returns their folders. */
export async function prepareFloors({ app, display, appBinary, distDir, outDir, queries, makeProfile }) {
  const profile = makeProfile();
  try {
    const captured = await captureInterface(app, display, appBinary, profile, queries);
    const pages = join(outDir, 'pages');
    return {
      cells: captured.cells,
      start: stageStartFloor(distDir, join(pages, 'start'), captured),
      search: stageSearchFloor(distDir, join(pages, 'search'), captured),
      scroll: stageScrollFloor(distDir, join(pages, 'scroll'), captured),
    };
  } finally {
    rmSync(profile.home, { recursive: true, force: true });
  }
}

const SCROLL_TO = `
  const list = document.querySelector('.emoji-list');
  list.scrollTo({ top: arguments[0], behavior: 'instant' });
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  for (let i = 0; i < 6; i++) await frame();`;

const SEARCH = `
  const input = document.querySelector('.search-box input');
  input.value = arguments[0];
  input.dispatchEvent(new InputEvent('input', { bubbles: true, data: arguments[0], inputType: 'insertText' }));
  for (let i = 0; i < 6; i++) await new Promise((r) => requestAnimationFrame(r));`;

/** Caret and hover out of the picture: nothing focused, the pointer outside the window. */
const STILL = `document.activeElement?.blur(); await new Promise((r) => setTimeout(r, 300));`;

const captureScreen = join(repoRoot, 'ui', 'app-tests', 'capture-screen.py');

/**
 * The window as on the X screen (WebDriver's screenshot of a window that has been still a while
 * can wait for a frame that never comes), cropped to the window's rectangle by side-by-side.py.
 */
async function shoot(launch, display, path, prepare = '', args = []) {
  await launch.session.executeAsync(`${prepare}\n${STILL}`, args);
  const rect = await launch.session.command('GET', '/window/rect');
  execFileSync('/usr/bin/python3', [captureScreen, path], {
    env: { ...process.env, DISPLAY: display.display },
    timeout: 30000,
  });
  return rect;
}

/**
 * The program and each reference in the same state: the first screen (the program right after its
 * first grid), the results of one query, and the list scrolled down with every grid drawn.
 * Returns per view the differing pixels of the pair.
 */
export async function checkFloors({ app, display, appBinary, floorBinary, floors, outDir, makeProfile }) {
  const dir = join(outDir, 'check');
  mkdirSync(dir, { recursive: true });
  const shots = (name) => ({ ours: join(dir, `${name}-glyphery.png`), floor: join(dir, `${name}-floor.png`) });
  const profile = makeProfile();
  let rect;
  const views = { start: shots('start'), search: shots('search'), scroll: shots('scroll') };
  try {
    const launch = await app.Launch.start(display, appBinary, { profile });
    try {
      await launch.firstGrid();
      rect = await shoot(launch, display, views.start.ours);
      await shoot(launch, display, views.search.ours, SEARCH, [CHECKED_QUERY]);
      await shoot(launch, display, join(dir, 'cleared.png'), SEARCH, ['']);
      await launch.scrollThroughCategories();
      await shoot(launch, display, views.scroll.ours, SCROLL_TO, [CHECKED_SCROLL_PX]);
    } finally {
      await launch.close();
    }
    const floorProfile = makeProfile();
    await launchFloor(app, display, floorBinary, floors.start, floorProfile, (l) =>
      shoot(l, display, views.start.floor),
    );
    await launchFloor(app, display, floorBinary, floors.search, floorProfile, (l) =>
      shoot(l, display, views.search.floor, SEARCH, [CHECKED_QUERY]),
    );
    await launchFloor(app, display, floorBinary, floors.scroll, floorProfile, (l) =>
      shoot(l, display, views.scroll.floor, SCROLL_TO, [CHECKED_SCROLL_PX]),
    );
    rmSync(floorProfile.home, { recursive: true, force: true });
  } finally {
    rmSync(profile.home, { recursive: true, force: true });
  }
  const check = {};
  for (const [name, pair] of Object.entries(views)) {
    const out = join(dir, `${name}-side-by-side.png`);
    const small = join(dir, `${name}-side-by-side-small.png`);
    check[name] = {
      ...JSON.parse(
        execFileSync(sideBySide, [pair.ours, pair.floor, out, small, JSON.stringify(rect)], { encoding: 'utf8' }),
      ),
      out,
    };
  }
  return check;
}
