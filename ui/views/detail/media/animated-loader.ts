// Loads the animated-emoji data once, 600 ms after a revealed selection first needs it. Any change
// of the conditions cancels the wait and makes a load under way stale, so its outcome is dropped.
import type { ViewState, ViewStore } from '../../state/view-state';
import { validateAnimatedData, type AnimatedData } from '../../../animated-emoji/animated-data';

export const ANIMATED_DATA_PATH = '/data/animatedEmojiData.json';
export const ANIMATED_LOAD_DELAY_MS = 600;
export const ANIMATED_LOAD_WARNING = '动态 emoji 数据加载失败:';

export type FetchLike = (
  url: string,
  init: { headers: Record<string, string> },
) => Promise<{
  ok: boolean;
  status: number;
  json(): Promise<unknown>;
}>;

export async function fetchAnimatedData(fetchImpl: FetchLike = (url, init) => fetch(url, init)): Promise<AnimatedData> {
  const response = await fetchImpl(ANIMATED_DATA_PATH, { headers: { Accept: 'application/json' } });
  if (!response.ok) throw new Error(`animated_emoji_http_${response.status}`);
  const data = validateAnimatedData(await response.json());
  if (!data) throw new Error('invalid_animated_emoji_data');
  return data;
}

export function wantsAnimatedData(state: ViewState): boolean {
  return (
    state.selectedEmoji !== null && state.detailRevealed && state.animatedData === null && state.page !== 'settings'
  );
}

const WATCHED: readonly (keyof ViewState)[] = ['selectedEmoji', 'detailRevealed', 'animatedData', 'page'];

export interface AnimatedLoadingDeps {
  store: ViewStore;
  load?: () => Promise<AnimatedData>;
  setTimer?: (task: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
  warn?: (message: string, error: unknown) => void;
}

/** Watches the view state for the life of the main view; yields the stop function. */
export function startAnimatedDataLoading(deps: AnimatedLoadingDeps): () => void {
  const { store } = deps;
  const load = deps.load ?? (() => fetchAnimatedData());
  const setTimer = deps.setTimer ?? ((task, ms) => setTimeout(task, ms));
  const clearTimer = deps.clearTimer ?? ((timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));
  const warn = deps.warn ?? ((message, error) => console.warn(message, error));

  let timer: unknown = null;
  let generation = 0;

  const cancel = () => {
    if (timer !== null) clearTimer(timer);
    timer = null;
    generation += 1;
  };

  const evaluate = () => {
    cancel();
    if (!wantsAnimatedData(store.get())) return;
    const mine = generation;
    timer = setTimer(() => {
      timer = null;
      load().then(
        (data) => {
          if (mine === generation) store.set({ animatedData: data });
        },
        (error: unknown) => {
          if (mine === generation) warn(ANIMATED_LOAD_WARNING, error);
        },
      );
    }, ANIMATED_LOAD_DELAY_MS);
  };

  const unsubscribe = store.subscribe((next, prev) => {
    if (WATCHED.some((key) => !Object.is(next[key], prev[key]))) evaluate();
  });
  evaluate();

  return () => {
    unsubscribe();
    cancel();
  };
}
