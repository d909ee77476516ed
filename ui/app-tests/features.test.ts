import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { existsSync, readFileSync, realpathSync } from 'node:fs';
import { dirname, join } from 'node:path';
import {
  appBinary,
  AppSession,
  installFakeXdgOpen,
  makeProfile,
  readStore,
  startXvfb,
  waitFor,
  type AppProfile,
  type Display,
  runCommand,
} from './harness.mjs';
import {
  startReferenceServices,
  startTlsImageHost,
  testEndpoints,
  type ReferenceServices,
  type TlsHost,
} from './servers';

const GIF = Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64');
const DOWNLOAD_URL = 'https://downloads.example.com/glyphery/0.2.0/Glyphery-0.2.0-linux-x86_64.tar.gz';

const cellsText = (app: AppSession) =>
  app.execute(`return [...document.querySelectorAll('.emoji-section .emoji-cell')].map((c) => c.textContent)`);
const toast = (app: AppSession) => app.execute(`return document.querySelector('.toast')?.textContent ?? ''`);
const storeOf = (profile: AppProfile) => JSON.parse(readFileSync(profile.storeFile, 'utf8'));

/** Clicks the first element matching `selector` whose text includes `text`. */
function clickText(app: AppSession, selector: string, text: string): Promise<void> {
  return app
    .execute(
      `const el = [...document.querySelectorAll(arguments[0])].find((e) => e.textContent.includes(arguments[1]));
       if (el) el.click(); return !!el;`,
      [selector, text],
    )
    .then((found: boolean) => {
      if (!found) throw new Error(`no ${selector} with ${text}`);
    });
}

async function selectCell(app: AppSession, emoji: string): Promise<void> {
  await app.execute(
    `const input = document.querySelector('.search-box input'); input.value = arguments[0];
     input.dispatchEvent(new InputEvent('input', { bubbles: true }));`,
    [emoji],
  );
  await waitFor(async () => (await cellsText(app)).includes(emoji));
  await clickText(app, '.emoji-section .emoji-cell', emoji);
}

describe('features of the real window', () => {
  let display: Display;
  let services: ReferenceServices;
  let imageHost: TlsHost;
  let profile: AppProfile;
  let xdgLog: string;

  beforeAll(async () => {
    display = await startXvfb();
    services = await startReferenceServices({
      fallbackPlatform: 'linux',
      platforms: { linux: { version: '0.2.0', releaseNotes: '更快的搜索', downloadUrl: DOWNLOAD_URL } },
    });
    imageHost = await startTlsImageHost({ '/images/emoji/noto/1f600.png': GIF });
    profile = makeProfile();
    xdgLog = installFakeXdgOpen(profile);
  });

  afterAll(async () => {
    await services?.stop();
    await imageHost?.stop();
    await display?.stop();
  });

  async function open(): Promise<AppSession> {
    // The page talks to these two on the ports they took, not on the built-in ones.
    const app = await AppSession.start(display, profile, {
      SSL_CERT_FILE: imageHost.caFile,
      ...testEndpoints({ services, imageHost }),
    });
    await app.cellsShown();
    return app;
  }

  it('copies a skin tone, keeps a favourite, saves GIFs and decorates text across a restart', async () => {
    let app = await open();
    try {
      // Skin tones: 👋 has five; the second copies 👋🏼 and leads the recent list.
      await selectCell(app, '👋');
      const skins = await waitFor(async () => {
        const list = await app.execute(
          `return [...document.querySelectorAll('.skin-list button')].map((b) => b.textContent)`,
        );
        return list.length ? list : undefined;
      });
      expect(skins).toEqual(['👋🏻', '👋🏼', '👋🏽', '👋🏾', '👋🏿']);
      await app.execute(`document.querySelectorAll('.skin-list button')[1].click()`);
      const env = { ...process.env, DISPLAY: display.display };
      await waitFor(
        async () => runCommand('xclip', ['-o', '-selection', 'clipboard'], { env, encoding: 'utf8' }) === '👋🏼',
      );

      // The heart adds a favourite.
      await app.click('.detail-icon-button[aria-label="收藏"]');
      await waitFor(async () => existsSync(profile.storeFile) && storeOf(profile).favorites?.[0] === '1F44B');

      // GIF downloads: the android resource of 😀 is saved; the apple one fails at the host.
      await selectCell(app, '😀');
      await waitFor(() => app.execute(`return document.querySelectorAll('.gif-resource-card').length === 2`));
      await app.execute(`document.querySelectorAll('.gif-resource-card')[0].querySelector('button').click()`);
      await waitFor(async () => (await toast(app)) === 'GIF已保存到下载目录', 10000);
      expect(readFileSync(join(profile.downloads, 'emoji-1f600-android.gif'))).toEqual(GIF);
      await app.execute(`document.querySelectorAll('.gif-resource-card')[1].querySelector('button').click()`);
      await waitFor(async () => (await toast(app)) === 'GIF下载失败，请稍后再试', 10000);

      // The optimizer decorates through the reference webhook and keeps the result.
      await app.click('.optimizer-tab');
      await waitFor(() => app.execute(`return !!document.querySelector('.optimizer-page textarea')`));
      await app.execute(
        `const area = document.querySelector('.optimizer-page textarea'); area.value = arguments[0];
         area.dispatchEvent(new InputEvent('input', { bubbles: true }));`,
        ['今天天气很好，我们去公园散步吧'],
      );
      await clickText(app, '.optimizer-actions button', '优化');
      const output = await waitFor(
        async () => app.execute(`return document.querySelector('.optimizer-result-body')?.value`),
        10000,
      );
      expect(output).toContain('今天天气');
      expect(output).not.toBe('今天天气很好，我们去公园散步吧');
      expect(await app.execute(`return document.querySelectorAll('.optimizer-history-item').length`)).toBe(1);
      await waitFor(async () => readStore(profile)?.recentEmojis?.[0] === '1F600', 15000); // the recent list's write
    } finally {
      await app.close();
    }

    const stored = storeOf(profile);
    expect(stored.recentEmojis.slice(0, 2)).toEqual(['1F600', '1F44B-1F3FC']);
    expect(stored.favorites).toEqual(['1F44B']);
    expect(stored.optimizerHistory).toHaveLength(1);

    app = await open();
    try {
      await app.click('.favorite-tab');
      await waitFor(async () => JSON.stringify(await cellsText(app)) === JSON.stringify(['👋']));
      await app.click('.optimizer-tab');
      await waitFor(() => app.execute(`return document.querySelectorAll('.optimizer-history-item').length === 1`));
    } finally {
      await app.close();
    }
  });

  it('changes the emoji size and tab visibility for good, checks for updates and opens the download', async () => {
    let app = await open();
    try {
      await app.click('.settings-fab');
      await waitFor(() => app.execute(`return !!document.querySelector('.settings-page input[type=range]')`));
      await app.execute(
        `const slider = document.querySelector('.settings-page input[type=range]'); slider.value = '40';
         slider.dispatchEvent(new Event('input', { bubbles: true }));
         slider.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));`,
      );
      await waitFor(async () => existsSync(profile.storeFile) && storeOf(profile).emojiSize === 40);

      await clickText(app, '.feature-toggle-list label', '显示最近');
      await waitFor(async () => storeOf(profile).featureVisibility?.recent === false);

      await clickText(app, '.settings-actions button', '检查更新');
      const status = await waitFor(async () => {
        const rows = await app.execute(
          `return [...document.querySelectorAll('.settings-info-list div')].map((d) => d.textContent)`,
        );
        return rows.find((r: string) => r.startsWith('更新状态') && !r.includes('正在')) ?? undefined;
      }, 10000);
      expect(status).toBe('更新状态发现新版本 0.2.0');
      await clickText(app, '.settings-actions button', '立即更新');
      await waitFor(
        async () => existsSync(xdgLog) && readFileSync(xdgLog, 'utf8') === `${JSON.stringify([DOWNLOAD_URL])}\n`,
      );

      await clickText(app, '.settings-titlebar button', '返回');
      await waitFor(
        async () =>
          (await app.execute(
            `return getComputedStyle(document.querySelector('.emoji-cell .emoji-symbol')).fontSize`,
          )) === '40px',
      );
      expect(await app.execute(`return !!document.querySelector('.recent-tab')`)).toBe(false);
    } finally {
      await app.close();
    }

    // The size's local copy lives in web storage, which WebKit keeps in memory only while
    // automation drives the window; the tab visibility comes back from the store file.
    app = await open();
    try {
      await app.click('.settings-fab');
      await waitFor(() => app.execute(`return !!document.querySelector('.feature-toggle-list')`));
      expect(
        await app.execute(`return [...document.querySelectorAll('.feature-toggle-list input')].map((i) => i.checked)`),
      ).toEqual([false, true, true]);
      await clickText(app, '.settings-titlebar button', '返回');
      expect(await app.execute(`return !!document.querySelector('.recent-tab')`)).toBe(false);
    } finally {
      await app.close();
    }
  });

  it('shows the licence notice embedded in the program under "开源许可"', async () => {
    // The notice this build made (cmake/Notices.cmake), beside the program in the build tree.
    const notice = readFileSync(join(dirname(realpathSync(appBinary)), 'notices', 'THIRD-PARTY-NOTICES.txt'), 'utf8');
    expect(notice).toMatch(/^Glyphery \d+\.\d+\.\d+ \(Linux\): licences and third-party notices\n/);
    const app = await open();
    try {
      await app.click('.settings-fab');
      await waitFor(() => app.execute(`return !!document.querySelector('.licence-notice-toggle')`));
      expect(await app.execute(`return !!document.querySelector('.licence-notice-text')`)).toBe(false);
      await clickText(app, '.licence-notice button', '开源许可');
      const shown = await waitFor(() =>
        app.execute(`return document.querySelector('.licence-notice-text')?.textContent ?? undefined`),
      );
      expect(shown).toBe(notice);
    } finally {
      await app.close();
    }
  });
});
