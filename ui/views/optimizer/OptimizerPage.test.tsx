// @vitest-environment happy-dom
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { useEffect, useState } from 'preact/hooks';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { OptimizerHistoryEntry } from '../../storage/types';
import { ModelContext, StateContext, type MainViewModel } from '../state/context';
import { createMainViewModel } from '../state/model';
import { createMemoryViewStorage } from '../state/testing/memory-view-storage';
import { fixtureCatalogue } from '../../testing/catalogue-fixture';
import { fallbackMarks } from '../../glyphs/fallback-marks';
import { parseChunkMap } from '../../glyphs/fallback-chunks';
import { INPUT_PLACEHOLDER, OptimizerPage } from './OptimizerPage';
import { historyEntries, settle, setupOptimizer } from './testing/optimizer-setup';

/** The page inside the two contexts the main view gives it, redrawn on every state change. */
function PageHost({
  model,
  setup,
  shown,
}: {
  model: MainViewModel;
  setup: ReturnType<typeof setupOptimizer>;
  shown: boolean;
}) {
  const [state, setState] = useState(setup.store.get());
  useEffect(() => setup.store.subscribe((next) => setState(next)), []);
  return (
    <ModelContext.Provider value={model}>
      <StateContext.Provider value={state}>
        {shown && <OptimizerPage operations={setup.operations} />}
      </StateContext.Provider>
    </ModelContext.Provider>
  );
}

let root: HTMLElement;

function mount(options: Parameters<typeof setupOptimizer>[0] = {}) {
  const setup = setupOptimizer(options);
  const model = { ...createMainViewModel(fixtureCatalogue(), createMemoryViewStorage()), store: setup.store };
  const show = (shown: boolean) => act(() => render(<PageHost model={model} setup={setup} shown={shown} />, root));
  show(true);
  return { ...setup, show };
}

const $ = <T extends Element = HTMLElement>(selector: string) => root.querySelector<T>(selector);
const $$ = <T extends Element = HTMLElement>(selector: string) => [...root.querySelectorAll<T>(selector)];
const button = (text: string) => $$<HTMLButtonElement>('button').find((b) => b.textContent?.trim() === text);
const actionButtons = () => $$<HTMLButtonElement>('.optimizer-actions button');

async function click(element: Element | null | undefined) {
  if (!element) throw new Error('nothing to click');
  await act(async () => {
    (element as HTMLElement).click();
    await settle();
  });
}

async function type(textarea: HTMLTextAreaElement | null, value: string) {
  if (!textarea) throw new Error('no text area');
  await act(() => {
    textarea.value = value;
    textarea.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

/** Runs the steps while the webhook is kept waiting, then lets it answer. */
async function answerAndSettle(answer: () => void) {
  await act(async () => {
    answer();
    await settle();
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2025, 0, 2, 13, 45));
  root = document.createElement('div');
  document.body.append(root);
});
afterEach(() => {
  render(null, root);
  root.remove();
  vi.useRealTimers();
});

describe('optimizer page', () => {
  it('shows the input with its placeholder, three idle buttons and the empty history', () => {
    mount();
    expect($<HTMLTextAreaElement>('.optimizer-field textarea')?.placeholder).toBe(INPUT_PLACEHOLDER);
    expect(
      actionButtons().map((b) => [b.className, b.textContent, b.disabled, b.querySelector('svg') !== null]),
    ).toEqual([
      ['primary-button', '✨优化', false, false],
      ['secondary-button', '粘贴并优化', false, true],
      ['secondary-button', '清空', false, true],
    ]);
    expect($('.optimizer-message')).toBeNull();
    expect($('.optimizer-result')).toBeNull();
    expect($('.optimizer-history-empty')?.textContent).toBe('暂无优化记录');
    expect(button('清空记录')).toBeUndefined();
  });

  it('says so and sends nothing when the input is spaces only', async () => {
    const { webhook } = mount();
    await type($('.optimizer-field textarea'), '   ');
    await click(button('✨优化'));
    expect($('.optimizer-message')?.textContent).toBe('请输入需要优化的文字');
    expect(webhook.fetch).not.toHaveBeenCalled();
  });

  it('while busy disables the three buttons only, with turning loaders', async () => {
    const { webhook, store, copied } = mount({ storedHistory: historyEntries(2) });
    await type($('.optimizer-field textarea'), ' 周末去爬山 ');
    await click(button('✨优化'));
    await answerAndSettle(() => webhook.succeed('周末去爬山⛰️'));
    await type($('.optimizer-field textarea'), '再来一次');
    await click(button('✨优化'));

    expect(store.get().optimizerBusy).toBe(true);
    expect(actionButtons().map((b) => [b.textContent, b.disabled, b.querySelectorAll('svg.spin').length])).toEqual([
      ['正在优化', true, 1],
      ['粘贴并优化', true, 1],
      ['清空', true, 0],
    ]);
    const stillUsable = [
      $<HTMLTextAreaElement>('.optimizer-field textarea'),
      button('清空记录'),
      ...$$<HTMLButtonElement>('.optimizer-history-content'),
    ];
    expect(stillUsable).toHaveLength(2 + 6);
    for (const element of stillUsable) expect(element?.disabled).toBe(false);
    await click($$('.optimizer-history-content')[0]);
    expect(copied).toEqual(['周末去爬山']);

    await answerAndSettle(() => webhook.succeed('再来一次🔁'));
    expect(actionButtons().map((b) => [b.textContent, b.disabled])).toEqual([
      ['✨优化', false],
      ['粘贴并优化', false],
      ['清空', false],
    ]);
  });

  it.each([
    ['lacks "output"', {}],
    ['has an "output" of spaces', { output: '   ' }],
  ])('shows the failure message and no result when the answer %s', async (_, body) => {
    const { webhook } = mount();
    await type($('.optimizer-field textarea'), 'hello');
    await click(button('✨优化'));
    await answerAndSettle(() => webhook.answer({ status: 200, body }));
    expect($('.optimizer-message')?.textContent).toBe('优化失败，请稍后再试');
    expect($('.optimizer-result')).toBeNull();
    expect($('.optimizer-history-empty')).not.toBeNull();
  });

  it('copies the edited result with "复制" while the history keeps the result as received', async () => {
    const { webhook, copied, toasts } = mount();
    await type($('.optimizer-field textarea'), '加油');
    await click(button('✨优化'));
    await answerAndSettle(() => webhook.succeed('加油💪'));
    expect($<HTMLTextAreaElement>('.optimizer-result-body')?.value).toBe('加油💪');

    await type($('.optimizer-result-body'), '加油💪🔥 edited');
    await click(button('复制'));
    expect(copied).toEqual(['加油💪🔥 edited']);
    expect($$('.optimizer-history-item p').map((p) => p.textContent)).toEqual(['加油💪']);

    const [inputButton, outputButton] = $$<HTMLButtonElement>('.optimizer-history-content');
    expect([inputButton.title, outputButton.title]).toEqual(['点击复制原文', '点击复制优化结果']);
    await click(inputButton);
    await click(outputButton);
    expect(copied).toEqual(['加油💪🔥 edited', '加油', '加油💪']);
    expect(toasts).toEqual(['已复制优化结果', '已复制原文', '已复制优化结果']);

    await type($('.optimizer-result-body'), '');
    expect($('.optimizer-result')).toBeNull();
  });

  it('"清空记录" empties the history at once; "清空" leaves it alone', async () => {
    const { store } = mount();
    const entries = historyEntries(3);
    await act(() => store.set({ optimizerHistory: entries, optimizerInput: 'in', optimizerOutput: 'out' }));
    expect($$('.optimizer-history-item')).toHaveLength(3);

    await click(button('清空'));
    expect($<HTMLTextAreaElement>('.optimizer-field textarea')?.value).toBe('');
    expect($('.optimizer-result')).toBeNull();
    expect($$('.optimizer-history-item')).toHaveLength(3);

    await act(() => store.set({ optimizerInput: 'again', optimizerOutput: 'kept' }));
    await click(button('清空记录'));
    expect($('.optimizer-message')?.textContent).toBe('优化记录已清理');
    expect($('.optimizer-history-empty')?.textContent).toBe('暂无优化记录');
    expect($('.optimizer-history-list')).toBeNull();
    expect(button('清空记录')).toBeUndefined();
    expect($<HTMLTextAreaElement>('.optimizer-field textarea')?.value).toBe('again');
    expect($<HTMLTextAreaElement>('.optimizer-result-body')?.value).toBe('kept');
  });

  it('shows the empty state, without "清空记录", when no stored entry can be shown', async () => {
    const { store, storage } = mount({ storedHistory: [3, 'text', null, ['x']] as unknown as OptimizerHistoryEntry[] });
    // The load publishes the stored list into the view as it is: entries are not examined.
    await act(async () => {
      await storage.loadOptimizerHistory();
    });
    expect(store.get().optimizerHistory).toHaveLength(4);
    expect($('.optimizer-history-empty')?.textContent).toBe('暂无优化记录');
    expect($('.optimizer-history-list')).toBeNull();
    expect(button('清空记录')).toBeUndefined();

    // One showable entry among them brings the list and its clear button back.
    await act(() => store.set({ optimizerHistory: [...store.get().optimizerHistory, ...historyEntries(1)] }));
    expect($$('.optimizer-history-item')).toHaveLength(1);
    expect(button('清空记录')).toBeDefined();
  });

  it('shows each entry\'s time, and "暂无" for an entry without createdAt', async () => {
    const { store } = mount();
    const withTime: OptimizerHistoryEntry = {
      id: '1',
      input: 'a',
      output: 'A',
      createdAt: new Date(2025, 0, 2, 13, 45).getTime(),
    };
    const withoutTime = { id: '2', input: 'b', output: 'B' } as OptimizerHistoryEntry;
    await act(() => store.set({ optimizerHistory: [withTime, withoutTime] }));
    expect($$('.optimizer-history-time').map((t) => t.textContent)).toEqual(['2025/01/02 13:45', '暂无']);
  });

  it('keeps its state across leaving the view, and a request that ends meanwhile still lands', async () => {
    const { webhook, show } = mount();
    await type($('.optimizer-field textarea'), '晚安');
    await click(button('✨优化'));
    show(false);
    await answerAndSettle(() => webhook.succeed('晚安🌙'));
    show(true);
    expect($<HTMLTextAreaElement>('.optimizer-field textarea')?.value).toBe('晚安');
    expect($<HTMLTextAreaElement>('.optimizer-result-body')?.value).toBe('晚安🌙');
    expect($$('.optimizer-history-item strong').map((s) => s.textContent)).toEqual(['晚安']);
  });

  // The page's own marks: these two sequences are marked for the rest of this file.
  it('puts the bundled faces of the marked sequences a text area holds first, and only theirs', async () => {
    const marks = fallbackMarks();
    marks.useChunks(
      parseChunkMap({
        chunks: [
          { variable: '--emoji-fallback-15-1', sequences: ['🍋‍🟩'] },
          { variable: '--emoji-fallback-flags', sequences: ['🇨🇳'] },
        ],
      })!,
    );
    mount();
    const input = () => $<HTMLTextAreaElement>('.optimizer-field textarea')!;
    await type(input(), '柠檬 🍋‍🟩 和 🇨🇳');
    expect(input().className).toBe('');
    await act(() => marks.add(['🍋‍🟩', '🇨🇳']));
    expect(input().className).toBe('emoji-fallback-first');
    expect(input().style.getPropertyValue('--emoji-fallback-text')).toBe(
      'var(--emoji-fallback-15-1), var(--emoji-fallback-flags)',
    );
    await type(input(), '柠檬 🍋');
    expect([input().className, input().style.getPropertyValue('--emoji-fallback-text')]).toEqual(['', '']);
  });
});
