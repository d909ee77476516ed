import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { AppSession, makeProfile, startXvfb, waitFor, type Display, runCommand } from './harness.mjs';

describe('main view in the real window', () => {
  let display: Display;
  let app: AppSession;

  beforeAll(async () => {
    display = await startXvfb();
    app = await AppSession.start(display, makeProfile());
    await app.categoriesShown();
  });

  afterAll(async () => {
    await app?.close();
    await display?.stop();
  });

  it('shows the nine categories with their counts', async () => {
    const titles = await app.execute(
      `return [...document.querySelectorAll('.emoji-category-title')].map((t) => t.textContent.replace(/\\s+/g, ' ').trim())`,
    );
    expect(titles).toHaveLength(9);
    const counts = titles.map((t: string) => Number(/(\d+) 个/.exec(t)?.[1]));
    expect(counts).toEqual([171, 388, 160, 131, 219, 85, 266, 224, 270]);
    expect(titles[0]).toContain('笑脸');
  });

  it('copies the first cell to the system clipboard, toasts it and lists it as recent', async () => {
    // The page notes when the toast's text appears and empties, so polling delays do not count.
    await app.execute(`
      window.__toastLog = [];
      new MutationObserver(() => {
        window.__toastLog.push([performance.now(), document.querySelector('.toast')?.textContent ?? '']);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
    await app.click('.emoji-cell');
    const env = { ...process.env, DISPLAY: display.display };
    await waitFor(
      async () => runCommand('xclip', ['-o', '-selection', 'clipboard'], { env, encoding: 'utf8' }) === '😀',
    );
    // The toast shows the copy and goes away by itself; its 1600 ms life is tested with fake timers,
    // here only that it clears at all (a loaded machine delays both ends).
    await waitFor(async () => {
      const entries: Array<[number, string]> = await app.execute('return window.__toastLog');
      const shown = entries.findIndex(([, text]) => text === '已复制 😀');
      return shown >= 0 && entries.slice(shown).some(([, text]) => text === '');
    }, 10000);

    await app.click('.recent-tab');
    const recent = await waitFor(async () => {
      const cells = await app.execute(`return [...document.querySelectorAll('.emoji-cell')].map((c) => c.textContent)`);
      return cells.length ? cells : undefined;
    });
    expect(recent).toEqual(['😀']);
  });

  it('finds 40 emoji for 笑', async () => {
    await app.execute(`
      const input = document.querySelector('.search-box input');
      input.focus();
      input.value = '笑';
      input.dispatchEvent(new InputEvent('input', { bubbles: true, data: '笑' }));`);
    const count = await waitFor(async () => {
      const n = await app.execute(`return document.querySelectorAll('.emoji-cell').length`);
      return n === 40 ? n : undefined;
    });
    expect(count).toBe(40);
  });
});
