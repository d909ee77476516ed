// Seeded random use of the whole interface in Chromium: clicks on cells, rail, tabs and the
// detail pane, settings toggles and slider, search typing, the optimizer with a routed webhook,
// scrolling and resizes. Nothing may log an error or leave a rejection unhandled, and the
// favourites and recent list must match a model kept here, in the store and on their tabs.
//
// MONKEY_ACTIONS sets the number of actions (300 by default), MONKEY_SEED the seed.
import type { Page, Route } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { wholeCatalogue as catalogue } from '../testing/whole-catalogue';
import { readEndpoints } from '../scripts/endpoints.mjs';
import { useChromiumApp } from './harness';
import { FEATURE_TABS, MonkeyModel, seededRandom, type FeatureFlag } from './monkey-model';

const ACTIONS = Number(process.env.MONKEY_ACTIONS ?? 300);
const SEED = Number(process.env.MONKEY_SEED ?? 20261213);
const CHECK_EVERY = 250;
const WEBHOOK_URL: string = readEndpoints().optimizerWebhookUrl;
const QUERIES = ['笑', 'cat', 'heart', '  ', 'xyz没有', '1F600', 'smile', '😀', 'flag', '猫', 'hand', '🇨🇳', 'a'];
const SIZES = [
  { width: 1280, height: 800 },
  { width: 1600, height: 1000 },
  { width: 900, height: 700 },
  { width: 640, height: 760 },
  { width: 420, height: 520 },
];
const FLAGS: FeatureFlag[] = ['recent', 'favorites', 'optimizer'];
const TRANSPARENT_GIF = Buffer.from('R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7', 'base64');

/** Cells show emoji, the store holds hexcodes: base records and skin variants. */
const hexcodeByEmoji = new Map<string, string>();
for (const record of catalogue.records) {
  for (const r of [record, ...record.skins]) hexcodeByEmoji.set(r.emoji, r.hexcode);
}
const emojiOf = (hexcode: string) => catalogue.findByHexcode(hexcode)?.emoji;

/**
 * A host with a working store, so that the lists go through store_set/store_save. Each call is
 * answered after a short random delay (drawn from `seed`), and, as the real host does, the store's
 * calls are carried out and answered in the order they were made: a later call never overtakes an
 * earlier one.
 */
function storeHost(seed: number) {
  const files: Record<string, unknown> = {};
  const written: string[] = [];
  const w = window as unknown as Record<string, unknown>;
  w.__store = files;
  w.__clipboard = written;
  // The monkey's own generator (seededRandom), inlined: an init script cannot import.
  let state = seed >>> 0;
  const random = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  let storeQueue: Promise<unknown> = Promise.resolve();
  const answer = (name: string, args: Record<string, unknown>) => {
    const delay = random() * 4;
    const run = async () => {
      await new Promise((r) => setTimeout(r, delay));
      return carryOut(name, args);
    };
    if (!name.startsWith('store_')) return run();
    const answered = storeQueue.then(run);
    storeQueue = answered.catch(() => undefined);
    return answered;
  };
  const carryOut = (name: string, args: Record<string, unknown>) => {
    switch (name) {
      case 'clipboard_write_text':
        written.push(String(args.text));
        return null;
      case 'clipboard_read_text':
        return written.at(-1) ?? '';
      case 'store_load':
        return 1;
      case 'store_get': {
        const key = String(args.key);
        return key in files ? [JSON.parse(JSON.stringify(files[key])), true] : [null, false];
      }
      case 'store_set':
        files[String(args.key)] = JSON.parse(JSON.stringify(args.value));
        return null;
      case 'store_save':
        return null;
      case 'download_https_file':
        return `/home/user/Downloads/${String(args.filename)}`;
      case 'open_external_url':
        return null;
      default:
        throw `unknown_command: ${name}`;
    }
  };
  w.glyphery = { invoke: answer };
}

const chromium = useChromiumApp();

describe('interface monkey test', () => {
  it(
    `survives ${ACTIONS} seeded random actions (seed ${SEED}) with its lists matching the model`,
    { timeout: 120_000 + ACTIONS * 400 },
    async () => {
      const problems: string[] = [];
      const page: Page = await chromium.open(SIZES[0], async (p) => {
        p.on('pageerror', (error) => problems.push(`pageerror: ${error.message}`));
        p.on('console', (message) => {
          if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
        });
        await p.addInitScript(storeHost, SEED);
        await p.addInitScript(() => {
          window.addEventListener('unhandledrejection', (event) =>
            console.error(`unhandled rejection: ${String(event.reason)}`),
          );
        });
        // Nothing leaves the machine: the webhook answers, images are a transparent pixel.
        await p.route(
          (url) => !url.href.startsWith(chromium.url),
          (route: Route) => {
            const url = route.request().url();
            if (url.startsWith(WEBHOOK_URL)) {
              const text = new URL(url).searchParams.get('text') ?? '';
              return route.fulfill({
                status: 200,
                contentType: 'application/json',
                headers: { 'access-control-allow-origin': '*' },
                body: JSON.stringify({ output: `${text} ✨` }),
              });
            }
            return route.fulfill({
              status: 200,
              contentType: 'image/gif',
              headers: { 'access-control-allow-origin': '*' },
              body: TRANSPARENT_GIF,
            });
          },
        );
      });

      const random = seededRandom(SEED);
      const pick = <T>(items: readonly T[]): T => items[Math.floor(random() * items.length)]!;
      const model = new MonkeyModel();
      const counts: Record<string, number> = {};
      const log: string[] = [];

      /** Clicks the n-th element matching `selector` with the page's own click(); yields its text. */
      const clickNth = (selector: string, n: number) =>
        page.evaluate(
          ([s, i]) => {
            const el = document.querySelectorAll<HTMLElement>(s)[i];
            if (!el) return null;
            el.click();
            return el.textContent ?? '';
          },
          [selector, n] as const,
        );
      const countOf = (selector: string) => page.evaluate((s) => document.querySelectorAll(s).length, selector);

      const goToEmojiPage = async () => {
        if (model.page === 'settings') {
          await clickNth('.settings-titlebar .text-button', 0);
          model.page = 'emoji';
        }
      };
      const typeSearch = (text: string) =>
        page.evaluate((t) => {
          const input = document.querySelector<HTMLInputElement>('.search-box input')!;
          input.focus();
          input.value = t;
          input.dispatchEvent(new InputEvent('input', { bubbles: true, data: t }));
        }, text);

      const actions: Array<[number, string, () => Promise<void>]> = [
        [
          30,
          'cell',
          async () => {
            if (model.page !== 'emoji' || model.optimizerView) return;
            const n = await countOf('.emoji-section .emoji-cell');
            if (n === 0) return;
            const recentActive = await countOf('.feature-nav .recent-tab.active');
            expect(recentActive === 1, `recent view in the page vs the model (${log.at(-1)})`).toBe(model.recentView);
            const text = await clickNth('.emoji-section .emoji-cell', Math.floor(random() * n));
            const hexcode = hexcodeByEmoji.get(text ?? '');
            expect(hexcode, `hexcode of cell ${text}`).toBeDefined();
            const view = model.recentView
              ? 'recent'
              : model.searchActive
                ? 'search'
                : model.activeId === 'favorites'
                  ? 'favorites'
                  : 'category';
            counts[`cell in ${view} view`] = (counts[`cell in ${view} view`] ?? 0) + 1;
            model.activateCell(hexcode!);
          },
        ],
        [
          10,
          'rail',
          async () => {
            if (model.page !== 'emoji') return;
            const n = await countOf('.category-rail button');
            if (n === 0) return;
            const i = Math.floor(random() * n);
            await clickNth('.category-rail button', i);
            model.jumpToCategory(catalogue.categories[i]!.key);
          },
        ],
        [
          10,
          'tab',
          async () => {
            if (model.page !== 'emoji') return;
            const shown = FLAGS.filter((f) => model.visible[f]);
            if (shown.length === 0) return;
            const flag = pick(shown);
            const clicked = await clickNth(`.feature-nav .${flag === 'favorites' ? 'favorite' : flag}-tab`, 0);
            expect(clicked, `tab ${flag} is shown`).not.toBeNull();
            model.openFeatureTab(FEATURE_TABS[flag]);
          },
        ],
        [
          8,
          'detail copy',
          async () => {
            if (model.page !== 'emoji' || model.optimizerView || model.selected === null) return;
            if ((await clickNth('.detail-icon-actions .detail-icon-button', 0)) === null) return;
            model.copyFromDetail(model.selected);
          },
        ],
        [
          8,
          'heart',
          async () => {
            if (model.page !== 'emoji' || model.optimizerView || model.selected === null) return;
            if ((await clickNth('.detail-icon-actions .detail-icon-button', 1)) === null) return;
            model.toggleFavorite(model.selected);
            const label = model.favorites.includes(model.selected) ? '取消收藏' : '收藏';
            await page.waitForFunction(
              (l) =>
                document.querySelectorAll('.detail-icon-actions .detail-icon-button')[1]?.getAttribute('aria-label') ===
                l,
              label,
              { timeout: 3000 },
            );
          },
        ],
        [
          5,
          'skin',
          async () => {
            if (model.page !== 'emoji' || model.optimizerView) return;
            const n = await countOf('.skin-list button');
            if (n === 0) return;
            const text = await clickNth('.skin-list button', Math.floor(random() * n));
            const hexcode = hexcodeByEmoji.get(text ?? '');
            expect(hexcode, `hexcode of skin ${text}`).toBeDefined();
            model.copyFromDetail(hexcode!);
          },
        ],
        [
          8,
          'search',
          async () => {
            if (model.page !== 'emoji') return;
            const query = pick(QUERIES);
            await typeSearch(query);
            model.searchQuery = query;
          },
        ],
        [
          3,
          'clear search',
          async () => {
            if (model.page !== 'emoji' || model.searchQuery === '') return;
            await clickNth('.search-clear-button', 0);
            model.searchQuery = '';
          },
        ],
        [
          4,
          'settings',
          async () => {
            if (model.page === 'emoji') {
              await clickNth('.settings-fab', 0);
              model.page = 'settings';
              await page.waitForSelector('.settings-page .feature-toggle-list input');
            } else {
              await goToEmojiPage();
            }
          },
        ],
        [
          5,
          'toggle',
          async () => {
            if (model.page !== 'settings') return;
            const i = Math.floor(random() * FLAGS.length);
            await clickNth('.feature-toggle-list input', i);
            model.setFeatureVisible(FLAGS[i]!, !model.visible[FLAGS[i]!]);
          },
        ],
        [
          4,
          'slider',
          async () => {
            if (model.page !== 'settings') return;
            const size = 24 + Math.floor(random() * 25);
            const release = random() < 0.5;
            await page.evaluate(
              ([value, up]) => {
                const slider = document.querySelector<HTMLInputElement>('.emoji-size-control input')!;
                slider.value = String(value);
                slider.dispatchEvent(new Event('input', { bubbles: true }));
                if (up) slider.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
              },
              [size, release] as const,
            );
            model.emojiSize = size;
          },
        ],
        [
          4,
          'optimize',
          async () => {
            if (model.page !== 'emoji' || !model.optimizerView) return;
            await page.evaluate(
              (text) => {
                const field = document.querySelector<HTMLTextAreaElement>('.optimizer-field textarea');
                if (!field) return;
                field.value = text;
                field.dispatchEvent(new InputEvent('input', { bubbles: true }));
                document.querySelector<HTMLButtonElement>('.optimizer-actions .primary-button:not(:disabled)')?.click();
              },
              pick(['今天天气真好', '', '  ', '生日快乐 🎂', 'hello']),
            );
          },
        ],
        [
          5,
          'scroll',
          async () => {
            await page.evaluate((fraction) => {
              const list = document.querySelector<HTMLElement>('.emoji-list, .settings-page');
              if (list) list.scrollTop = fraction * list.scrollHeight;
            }, random());
          },
        ],
        [
          2,
          'resize',
          async () => {
            await page.setViewportSize(pick(SIZES));
          },
        ],
      ];
      const totalWeight = actions.reduce((sum, [w]) => sum + w, 0);
      const nextAction = () => {
        let r = random() * totalWeight;
        for (const action of actions) {
          r -= action[0];
          if (r < 0) return action;
        }
        return actions[actions.length - 1]!;
      };

      /** Waits for the recent flush, then compares the store and both tabs with the model. */
      const checkLists = async (label: string) => {
        await goToEmojiPage();
        const stored = (key: string) =>
          page.evaluate((k) => (window as unknown as { __store: Record<string, unknown> }).__store[k] ?? [], key);
        // The recent list reaches the store once its debounce has passed.
        await expect
          .poll(() => stored('favorites'), { message: `stored favourites ${label}`, timeout: 15000 })
          .toEqual(model.favorites);
        await expect
          .poll(() => stored('recentEmojis'), { message: `stored recent list ${label}`, timeout: 15000 })
          .toEqual(model.recent);
        // The tab switches as last set (all shown until one is first switched).
        await expect
          .poll(
            () =>
              page.evaluate(
                () =>
                  (window as unknown as { __store: Record<string, unknown> }).__store.featureVisibility ?? {
                    recent: true,
                    favorites: true,
                    optimizer: true,
                  },
              ),
            { message: `stored tab switches ${label}`, timeout: 15000 },
          )
          .toEqual(model.visible);
        for (const flag of ['recent', 'favorites'] as const) {
          if (!model.visible[flag]) continue;
          await clickNth(`.feature-nav .${flag === 'favorites' ? 'favorite' : flag}-tab`, 0);
          model.openFeatureTab(FEATURE_TABS[flag]);
          const expected = (flag === 'recent' ? model.recent : model.favorites).map(emojiOf);
          await page.waitForFunction(
            (n) =>
              document.querySelector('.section-head') !== null &&
              document.querySelectorAll('.emoji-section .emoji-cell').length === n,
            expected.length,
            { timeout: 3000 },
          );
          const shown = await page.evaluate(() =>
            [...document.querySelectorAll('.emoji-section .emoji-cell .emoji-symbol')].map((c) => c.textContent),
          );
          expect(shown, `${flag} tab ${label}`).toEqual(expected);
        }
      };

      for (let step = 1; step <= ACTIONS; step++) {
        const [, name, run] = nextAction();
        log.push(`#${step} ${name}`);
        counts[name] = (counts[name] ?? 0) + 1;
        await run();
        expect(problems, `after #${step} ${name} (seed ${SEED})`).toEqual([]);
        if (step % CHECK_EVERY === 0) await checkLists(`after ${step} actions (seed ${SEED})`);
      }
      await checkLists(`at the end (seed ${SEED})`);

      const sizeShown = await page.evaluate(() =>
        getComputedStyle(document.querySelector('.app-shell')!).getPropertyValue('--emoji-size').trim(),
      );
      expect(sizeShown).toBe(`${model.emojiSize}px`);
      expect(problems).toEqual([]);
      console.log(
        `monkey: ${ACTIONS} actions, seed ${SEED}, ${model.favorites.length} favourites, ${model.recent.length} recent;`,
        JSON.stringify(counts),
      );
      await page.context().close();
    },
  );
});
