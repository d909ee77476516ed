// "默认肤色" in the real window: chosen on the settings page, the first cell of 人物 shows and copies
// the toned 👋, and the favourites and the recent list keep the hexcode actually copied.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { AppSession, makeProfile, readStore, startXvfb, waitFor, type AppProfile, type Display } from './harness.mjs';
import { readClipboard } from './probes';

describe('the default skin tone', () => {
  let display: Display;
  let profile: AppProfile;
  let app: AppSession | null = null;

  beforeEach(async () => {
    display = await startXvfb();
    profile = makeProfile();
  });

  afterEach(async () => {
    await app?.close().catch(() => {});
    app = null;
    await display?.stop();
  });

  it('shows, copies and stores 👋🏽 once 🏽 is chosen', async () => {
    app = await AppSession.start(display, profile);
    await app.cellsShown();
    await app.click('.settings-fab');
    await waitFor(() => app!.execute(`return !!document.querySelector('.skin-tone-choice [data-tone="1F3FD"]')`));
    await app.click('.skin-tone-choice [data-tone="1F3FD"]');
    await waitFor(async () => readStore(profile)?.skinTone === '1F3FD', 10000);
    await app.click('.settings-titlebar button');

    const firstPeopleCell = `document.querySelector('[data-group-id="people-body"] .emoji-cell')`;
    await app.execute(
      `[...document.querySelectorAll('.category-rail button')].find((b) => b.textContent.includes('人物')).click()`,
    );
    await waitFor(() => app!.execute(`return !!${firstPeopleCell}`));
    expect(await app.execute(`return ${firstPeopleCell}.textContent`)).toBe('👋🏽');
    await app.execute(`${firstPeopleCell}.click()`);
    await waitFor(() => app!.execute(`return document.querySelector('.toast')?.textContent === '已复制 👋🏽'`));
    expect(readClipboard({ ...process.env, DISPLAY: display.display })).toBe('👋🏽');

    // The detail pane marks the tone among the variants; its heart keeps the toned hexcode.
    expect(await app.execute(`return document.querySelector('.skin-list .skin-default')?.textContent`)).toBe('👋🏽');
    await app.click('.detail-icon-button[aria-label="收藏"]');
    await waitFor(async () => readStore(profile)?.favorites?.[0] === '1F44B-1F3FD', 10000);
    await waitFor(async () => readStore(profile)?.recentEmojis?.[0] === '1F44B-1F3FD', 10000);

    // The recent list shows what was copied.
    await app.click('.recent-tab');
    await waitFor(
      async () =>
        (await app!.execute(`return document.querySelector('.emoji-section .emoji-cell')?.textContent`)) === '👋🏽',
    );
  });
});
