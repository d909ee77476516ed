import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { AppSession, makeProfile, readStore, startXvfb, waitFor, type AppProfile, type Display } from './harness.mjs';

describe('what the user builds up survives a restart', () => {
  let display: Display;
  let profile: AppProfile;

  beforeAll(async () => {
    display = await startXvfb();
    profile = makeProfile();
  });

  afterAll(async () => {
    await display?.stop();
  });

  async function open(): Promise<AppSession> {
    const app = await AppSession.start(display, profile);
    await app.cellsShown();
    return app;
  }

  it('keeps three copied emoji newest first in glyphery-store.json and lists them after a restart', async () => {
    let app = await open();
    for (const [index, emoji] of [
      [0, '😀'],
      [1, '😃'],
      [2, '😄'],
    ] as const) {
      await app.execute(`document.querySelectorAll('.emoji-cell')[arguments[0]].click()`, [index]);
      await waitFor(() =>
        app.execute(`return document.querySelector('.toast')?.textContent === arguments[0]`, [`已复制 ${emoji}`]),
      );
    }
    // The recent list is written once its debounce has passed.
    await waitFor(async () => readStore(profile)?.recentEmojis?.length === 3, 15000);
    await app.close();

    const text = readFileSync(profile.storeFile, 'utf8');
    expect(JSON.parse(text).recentEmojis).toEqual(['1F604', '1F603', '1F600']);
    expect(text).toBe('{\n  "recentEmojis": [\n    "1F604",\n    "1F603",\n    "1F600"\n  ]\n}');

    app = await open();
    try {
      await app.click('.recent-tab');
      const recent = await waitFor(async () => {
        const cells = await app.execute(
          `return [...document.querySelectorAll('.emoji-cell')].map((c) => c.textContent)`,
        );
        return cells.length === 3 ? cells : undefined;
      });
      expect(recent).toEqual(['😄', '😃', '😀']);
    } finally {
      await app.close();
    }
  });
});
