import { describe, expect, it, vi } from 'vitest';
import { CLOSE_REQUEST_EVENT, flushStorageBeforeClose } from './window-close';

describe('storage and the window closing', () => {
  function setUp(flush: () => Promise<void>) {
    const target = new EventTarget() as unknown as Window;
    const order: string[] = [];
    const storage = {
      flushPendingChanges: vi.fn(async () => {
        order.push('flush started');
        await flush();
        order.push('flush ended');
      }),
    };
    const answerHost = vi.fn(async () => {
      order.push('answered');
    });
    const stop = flushStorageBeforeClose(target, storage, answerHost);
    const send = (type: string) => target.dispatchEvent(new Event(type));
    return { storage, answerHost, order, stop, send };
  }

  it.each([
    ['once the writes are done', () => Promise.resolve()],
    ['when a write failed', () => Promise.reject(new Error('store_unavailable'))],
  ])('answers the host’s close request %s, not before', async (_, outcome) => {
    let finish!: () => void;
    const gate = new Promise<void>((resolve) => (finish = resolve));
    const { answerHost, order, send } = setUp(() => gate.then(outcome));
    send(CLOSE_REQUEST_EVENT);
    await Promise.resolve();
    expect(answerHost).not.toHaveBeenCalled();
    finish();
    await vi.waitFor(() => expect(answerHost).toHaveBeenCalledTimes(1));
    expect(order[0]).toBe('flush started');
    expect(order.at(-1)).toBe('answered');
  });

  it('writes on pagehide without answering the host, and listens no more once stopped', async () => {
    const { storage, answerHost, send, stop } = setUp(() => Promise.resolve());
    send('pagehide');
    expect(storage.flushPendingChanges).toHaveBeenCalledTimes(1);
    await Promise.resolve();
    expect(answerHost).not.toHaveBeenCalled();

    stop();
    send('pagehide');
    send(CLOSE_REQUEST_EVENT);
    await Promise.resolve();
    expect(storage.flushPendingChanges).toHaveBeenCalledTimes(1);
    expect(answerHost).not.toHaveBeenCalled();
  });
});
