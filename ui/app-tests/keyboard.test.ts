import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { AppSession, makeProfile, startXvfb, waitFor, type Display, runCommand } from './harness.mjs';
import { visibleWindows } from './x-windows';

// The keyboard path through the real window: key presses go through the X server (xdotool), so the
// web view sees them as it sees a user's.
describe('keyboard in the real window', () => {
  let display: Display;
  let app: AppSession;
  let env: NodeJS.ProcessEnv;

  const xdotool = (...args: string[]) => runCommand('xdotool', args, { env, encoding: 'utf8' });
  const press = (...keys: string[]) => xdotool('key', '--clearmodifiers', '--delay', '60', ...keys);
  const activeElement = () =>
    app.execute(
      `const el = document.activeElement;
       return { tag: el.tagName.toLowerCase(), index: el.dataset.index ?? null, text: el.textContent, flat: !!el.closest('.emoji-list-simple') };`,
    );

  beforeAll(async () => {
    display = await startXvfb();
    env = { ...process.env, DISPLAY: display.display };
    app = await AppSession.start(display, makeProfile());
    await app.categoriesShown();
    // No window manager runs under Xvfb: give the window the keyboard focus directly.
    const window = await waitFor(async () => visibleWindows(display)[0]);
    xdotool('windowfocus', '--sync', window);
    await waitFor(() => app.execute('return document.hasFocus()'));
  });

  afterAll(async () => {
    await app?.close();
    await display?.stop();
  });

  it('from start, "/", 笑, ArrowDown, ArrowRight twice and Enter copy the third result', async () => {
    // The search box has the focus from the start; from a cell, "/" leads back to it.
    await waitFor(async () => (await activeElement()).tag === 'input');
    press('Down');
    await waitFor(async () => (await activeElement()).index === '0');
    press('slash');
    await waitFor(async () => (await activeElement()).tag === 'input');
    xdotool('type', '--delay', '80', '笑');
    const results: string[] = await waitFor(async () => {
      const cells = await app.execute(
        `return [...document.querySelectorAll('.emoji-list-simple .emoji-cell')].map((c) => c.textContent)`,
      );
      return cells.length > 3 ? cells : undefined;
    });
    expect(await app.execute(`return document.querySelector('.search-box input').value`)).toBe('笑');

    press('Down');
    await waitFor(async () => (await activeElement()).index === '0');
    press('Right', 'Right');
    const third = await waitFor(async () => {
      const focused = await activeElement();
      return focused.index === '2' ? focused : undefined;
    });
    expect(third).toMatchObject({ flat: true, text: results[2] });

    press('Return');
    await waitFor(
      async () => runCommand('xclip', ['-o', '-selection', 'clipboard'], { env, encoding: 'utf8' }) === results[2],
      5000,
    );
    expect(await waitFor(() => app.execute(`return document.querySelector('.toast')?.textContent`))).toBe(
      `已复制 ${results[2]}`,
    );
  });
});
