// The floor references' pages, made at bench time from the running interface: one launch of the
// program gives its first screen, the results area of each query and the category list with every
// cell drawn, as markup with the stylesheets inlined and no script. Each page is staged as a folder
// of Brotli streams that glyphery-floor serves (bench/floor/directory_assets.cpp), beside the same
// fonts and data files as the interface's own asset table.
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { constants, brotliCompressSync } from 'node:zlib';

// The page as drawn, without any script: link elements become the stylesheet's text, script
// elements go. Sections the list had not drawn yet at `firstScreenOnly` get back the placeholder
// of their grid's height (the band below the view is drawn only after the first paint). `rail`,
// when given, is the category rail's markup to put in (the first screen's, whose first category is
// marked: the pages with every grid drawn start at the top as well).
const SNAPSHOT = `
  const [firstScreenOnly, rail] = arguments;
  const copy = document.documentElement.cloneNode(true);
  if (rail) copy.querySelector('.category-rail').outerHTML = rail;
  if (firstScreenOnly) {
    const list = document.querySelector('.emoji-list');
    const view = list.getBoundingClientRect();
    const live = [...document.querySelectorAll('.emoji-category-section')];
    const copied = [...copy.querySelectorAll('.emoji-category-section')];
    live.forEach((section, i) => {
      const grid = section.querySelector('.emoji-grid');
      const rect = section.getBoundingClientRect();
      if (!grid || (rect.bottom > view.top && rect.top < view.bottom)) return;
      const placeholder = document.createElement('div');
      placeholder.className = 'emoji-grid-placeholder';
      placeholder.dataset.placeholderGroup = section.dataset.groupId;
      placeholder.setAttribute('aria-hidden', 'true');
      placeholder.style.minHeight = grid.getBoundingClientRect().height + 'px';
      copied[i].querySelector('.emoji-grid').replaceWith(placeholder);
    });
    // Set once the first grid is on screen, by the glyph fallback's start.
    copy.classList.remove('emoji-fallback');
  }
  for (const script of copy.querySelectorAll('script, link[rel="modulepreload"]')) script.remove();
  const sheets = [...document.styleSheets].map((sheet) => [...sheet.cssRules].map((rule) => rule.cssText).join('\\n'));
  for (const link of copy.querySelectorAll('link[rel="stylesheet"]')) link.remove();
  for (const style of copy.querySelectorAll('style')) style.remove();
  const inlined = document.createElement('style');
  inlined.textContent = sheets.join('\\n');
  copy.querySelector('head').append(inlined);
  return '<!DOCTYPE html>\\n' + copy.outerHTML;`;

const TYPE = `
  const input = document.querySelector('.search-box input');
  const type = (value) => { input.value = value; input.dispatchEvent(new InputEvent('input', { bubbles: true, data: value, inputType: 'insertText' })); };
  const frame = () => new Promise((r) => requestAnimationFrame(r));`;

/**
 * The results area (the middle column's section) for each query and for the empty box, and the
 * search box's clear button, which a query adds.
 */
async function captureResults(session, queries) {
  return session.executeAsync(
    `${TYPE}
    const results = {};
    let clearButton = '';
    for (const query of args[0]) {
      type(query);
      for (let i = 0; i < 5; i++) await frame();
      results[query] = document.querySelector('.emoji-section').innerHTML;
      clearButton ||= document.querySelector('.search-clear-button')?.outerHTML ?? '';
      type('');
      for (let i = 0; i < 5; i++) await frame();
    }
    results[''] = document.querySelector('.emoji-section').innerHTML;
    return { areas: results, clearButton };`,
    [queries],
  );
}

/**
 * One launch of the program: the first screen as painted, the results areas of `queries`, and
 * the whole category list with every grid drawn (scrolled back to the top).
 */
export async function captureInterface(app, display, binary, profile, queries) {
  const launch = await app.Launch.start(display, binary, { profile });
  try {
    await launch.firstGrid();
    const firstScreen = await launch.session.execute(SNAPSHOT, [true, null]);
    const rail = await launch.session.execute(`return document.querySelector('.category-rail').outerHTML;`);
    // The glyph fallback's marks are part of what a later search or scroll draws.
    await launch.session
      .executeAsync(
        `const done = () => performance.getEntriesByName('glyphery:emoji-glyphs').length > 0;
         for (let i = 0; i < 600 && !done(); i++) await new Promise((r) => setTimeout(r, 50));`,
      )
      .catch(() => undefined);
    const results = await captureResults(launch.session, queries);
    const cells = await launch.scrollThroughCategories();
    // Back at the top, the rail marks the first category again once the scroll has settled.
    await launch.session.executeAsync(
      `document.querySelector('.emoji-list').scrollTo({ top: 0, behavior: 'instant' });
       for (let i = 0; i < 10; i++) await new Promise((r) => requestAnimationFrame(r));
       await new Promise((r) => setTimeout(r, 1000));`,
    );
    const wholeList = await launch.session.execute(SNAPSHOT, [false, rail]);
    return { firstScreen, results, wholeList, cells };
  } finally {
    await launch.close();
  }
}

function filesUnder(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

/**
 * A folder for glyphery-floor: `index.html` plus every file of the built interface but its entry
 * document and scripts (the fonts, their notice, the data), each stored as one Brotli stream.
 * WebKitGTK paints the fallback font's SVG form, so the COLR form is left out as the program does.
 */
export function stagePage(distDir, folder, indexHtml) {
  rmSync(folder, { recursive: true, force: true });
  const store = (key, bytes) => {
    const path = join(folder, `${key}.br`);
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 5 } }));
  };
  for (const path of filesUnder(distDir)) {
    const key = relative(distDir, path);
    if (key === 'index.html' || key.endsWith('.js') || key.endsWith('.css')) continue;
    if (key.endsWith('emoji-fallback-colr.woff2')) continue;
    store(key, readFileSync(path));
  }
  store('index.html', Buffer.from(indexHtml));
  return folder;
}

/** An inline script before </body>: the script-free pages report their first paint as the blank page does. */
export function withPaintMark(html, script = '') {
  const mark = `<script>${script}
requestAnimationFrame(() => requestAnimationFrame(() => performance.mark('glyphery:first-grid')));
</script>`;
  return html.replace(/<\/body>/, () => `${mark}</body>`);
}

/** A launch of glyphery-floor serving `folder`, to its first paint; `during(launch)` measures more. */
export async function launchFloor(app, display, binary, folder, profile, during = async () => undefined) {
  const launch = await app.Launch.start(display, binary, { profile, env: { GLYPHERY_FLOOR_ASSETS: folder } });
  try {
    const first = await launch.firstGrid();
    return { ...first, ...(await during(launch)) };
  } finally {
    await launch.close();
  }
}
