import { describe, expect, it, vi } from 'vitest';
import { syncStorageWithWindowFocus } from './window-focus';

describe('storage and the window focus', () => {
  it('writes on leaving and reads on coming back, but reads nothing at the first focus', () => {
    const target = new EventTarget() as unknown as Window;
    const storage = { flushPendingChanges: vi.fn(), refreshFromStore: vi.fn() };
    const stop = syncStorageWithWindowFocus(target, storage);
    const send = (type: string) => target.dispatchEvent(new Event(type));

    send('focus');
    expect(storage.refreshFromStore).not.toHaveBeenCalled();
    send('blur');
    expect(storage.flushPendingChanges).toHaveBeenCalledTimes(1);
    send('focus');
    expect(storage.refreshFromStore).toHaveBeenCalledTimes(1);

    stop();
    send('blur');
    send('focus');
    expect([storage.flushPendingChanges.mock.calls.length, storage.refreshFromStore.mock.calls.length]).toEqual([1, 1]);
  });
});
