// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { afterFrames, waitAnimationFrames } from './frames';
import { QUIET_MS, whenIdle } from './idle';

describe('frames', () => {
  let callbacks: Map<number, () => void>;
  let nextId: number;
  const runFrame = () => {
    const due = [...callbacks.values()];
    callbacks.clear();
    for (const callback of due) callback();
  };

  beforeEach(() => {
    callbacks = new Map();
    nextId = 1;
    vi.stubGlobal('requestAnimationFrame', (callback: () => void) => {
      callbacks.set(nextId, callback);
      return nextId++;
    });
    vi.stubGlobal('cancelAnimationFrame', (id: number) => callbacks.delete(id));
  });
  afterEach(() => vi.unstubAllGlobals());

  it('runs the task from the given frame, not before', async () => {
    const ran: string[] = [];
    afterFrames(2, () => ran.push('task'));
    const waited = waitAnimationFrames(2).then(() => ran.push('promise'));
    runFrame();
    await Promise.resolve();
    expect(ran).toEqual([]);
    runFrame();
    await waited;
    expect(ran).toEqual(['task', 'promise']);
  });

  it('never runs a task cancelled between its frames', () => {
    const task = vi.fn();
    const cancel = afterFrames(2, task);
    runFrame();
    cancel();
    runFrame();
    runFrame();
    expect(task).not.toHaveBeenCalled();
  });
});

describe('idle moments', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it('asks for an idle callback with the timeout, if any', () => {
    const requests: unknown[] = [];
    vi.stubGlobal('requestIdleCallback', (callback: () => void, options?: unknown) => {
      requests.push(options);
      callback();
    });
    const task = vi.fn();
    whenIdle(task, { timeout: 1000 });
    whenIdle(task);
    expect(requests).toEqual([{ timeout: 1000 }, undefined]);
    expect(task).toHaveBeenCalledTimes(2);
  });

  it('falls back to a timer of the given delay without idle callbacks', () => {
    vi.stubGlobal('requestIdleCallback', undefined);
    const task = vi.fn();
    whenIdle(task, { fallbackDelay: 20 });
    vi.advanceTimersByTime(19);
    expect(task).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(task).toHaveBeenCalledTimes(1);
  });

  it('without idle callbacks, waits for the page to be quiet: no scroll or input for a while, within the timeout', () => {
    vi.stubGlobal('requestIdleCallback', undefined);
    const list = document.createElement('div');
    document.body.append(list);
    // An element's scroll, which does not bubble, still counts.
    const scrollFor = (ms: number) => {
      for (let t = 0; t < ms; t += 20) {
        list.dispatchEvent(new Event('scroll'));
        vi.advanceTimersByTime(20);
      }
    };
    const waiting = vi.fn();
    const bounded = vi.fn();
    list.dispatchEvent(new Event('scroll'));
    whenIdle(waiting, { fallbackDelay: 20 });
    whenIdle(bounded, { timeout: 500, fallbackDelay: 20 });
    scrollFor(400);
    expect(waiting).not.toHaveBeenCalled();
    scrollFor(200);
    expect(bounded).toHaveBeenCalledTimes(1);
    expect(waiting).not.toHaveBeenCalled();
    list.dispatchEvent(new Event('scroll'));
    vi.advanceTimersByTime(QUIET_MS - 1);
    expect(waiting).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(waiting).toHaveBeenCalledTimes(1);
    list.remove();
  });
});
