// The channel scripts the WebKitGTK host injects (host/platform/gtk/gtk_channel.js for the page,
// with the run's token in place of its placeholder, and gtk_channel_world.js for the channel's own
// script world: the same files the build embeds), run over a fake window whose two worlds share
// one event target, as WebKit's script worlds share the DOM. The fake handler, seen by the channel's
// world only, answers each posted message through a promise of its own, as WebKit's handler with
// reply does.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { expectFrozenInvoke } from './testing/installed-invoke';
import { promiseState } from './testing/promise-state';

const TOKEN = 'f00dfeed';
const PLACEHOLDER = '__GLYPHERY_CHANNEL_TOKEN__';
const read = (name: string) => readFileSync(new URL(`../../host/platform/gtk/${name}`, import.meta.url), 'utf8');
const pageFile = read('gtk_channel.js');
const pageSource = pageFile.replace(PLACEHOLDER, TOKEN);
const worldSource = read('gtk_channel_world.js');

interface Pending {
  resolve(raw: unknown): void;
  reject(error: unknown): void;
}

class FakeHandler {
  posted: unknown[] = [];
  pending: Pending[] = [];
  postMessage(message: unknown) {
    this.posted.push(message);
    return new Promise((resolve, reject) => this.pending.push({ resolve, reject }));
  }
  answer(index: number, raw: unknown) {
    this.pending[index].resolve(raw);
  }
  call(index: number): { token: string; name: string; args: unknown } {
    return JSON.parse(this.posted[index] as string);
  }
}

interface FakeWindow extends Pick<EventTarget, 'addEventListener' | 'removeEventListener' | 'dispatchEvent'> {
  top?: FakeWindow;
  webkit?: { messageHandlers?: Record<string, FakeHandler> };
  glyphery?: { invoke(name: string, args?: unknown): Promise<unknown> };
}

const withHandler = () => ({ messageHandlers: { glyphery: new FakeHandler() } });

/** One window seen from two worlds: the page's, without the handler, and the channel's, with it. */
function load(options: { webkit?: FakeWindow['webkit']; frame?: boolean } = {}) {
  const webkit = 'webkit' in options ? options.webkit : withHandler();
  const { frame = false } = options;
  const target = new EventTarget();
  const view = (): FakeWindow => ({
    addEventListener: target.addEventListener.bind(target),
    removeEventListener: target.removeEventListener.bind(target),
    dispatchEvent: target.dispatchEvent.bind(target),
  });
  const parent = view();
  const win = view();
  const world = { ...view(), webkit };
  win.top = frame ? parent : win;
  world.top = frame ? parent : world;
  new Function('window', worldSource)(world);
  new Function('window', pageSource)(win);
  return { win, target, handler: webkit?.messageHandlers?.glyphery as FakeHandler };
}

const reply = (ok: boolean, value: unknown) => JSON.stringify({ ok, value });

describe('GTK channel scripts: where they install', () => {
  it('hold exactly one token placeholder for the host to fill, in the page script', () => {
    expect(pageFile.split(PLACEHOLDER)).toHaveLength(2);
    expect(worldSource).not.toContain(PLACEHOLDER);
  });

  it('give the page a frozen window.glyphery.invoke, and the page no handler', () => {
    const { win } = load();
    expectFrozenInvoke(win);
    expect(win.webkit).toBeUndefined();
  });

  it('stay out of a frame: no invoke, and no call event is taken there', async () => {
    const { win, target, handler } = load({ frame: true });
    expect(win.glyphery).toBeUndefined();
    const call = new CustomEvent('glyphery:call', { detail: '1 {"name":"x"}', cancelable: true });
    expect(target.dispatchEvent(call)).toBe(true);
    expect(handler.posted).toHaveLength(0);
  });

  it.each([
    ['without window.webkit', undefined],
    ['without message handlers', {}],
    ['without the glyphery handler', { messageHandlers: { other: new FakeHandler() } }],
  ])('fail every call at once when the channel world is %s', async (_, webkit) => {
    const { win } = load({ webkit });
    expect(await promiseState(win.glyphery!.invoke('store_load'))).toEqual({ error: 'channel_unavailable' });
  });

  it('take only call events whose detail is "<id> <message>"', () => {
    const { target, handler } = load();
    for (const detail of [{ id: 1 }, 42, ' {"name":"x"}', 'nospace', null]) {
      const event = new CustomEvent('glyphery:call', { detail, cancelable: true });
      expect(target.dispatchEvent(event), String(detail)).toBe(true);
    }
    expect(handler.posted).toHaveLength(0);
  });
});

describe('GTK channel scripts: calls and replies', () => {
  it('posts one JSON string per call with the token, the name and the arguments', () => {
    const { win, handler } = load();
    void win.glyphery!.invoke('open_external_url', { url: 'https://example.com/' });
    void win.glyphery!.invoke('store_load');
    expect(handler.posted).toHaveLength(2);
    expect(handler.posted.every((message) => typeof message === 'string')).toBe(true);
    expect(handler.call(0)).toEqual({ token: TOKEN, name: 'open_external_url', args: { url: 'https://example.com/' } });
    expect(handler.call(1)).toEqual({ token: TOKEN, name: 'store_load', args: {} });
  });

  it('settles each call with its own reply, in whatever order the replies come', async () => {
    const { win, handler } = load();
    const clipboard = win.glyphery!.invoke('clipboard_write_text', { text: '😀' });
    const download = win.glyphery!.invoke('download_https_file', { url: 'https://x/a.gif', filename: 'a.gif' });
    const store = win.glyphery!.invoke('store_get', { key: 'recentEmojis' });
    handler.answer(1, reply(false, 'http_404'));
    expect(await promiseState(clipboard)).toBe('pending');
    handler.answer(2, reply(true, ['1F600']));
    handler.answer(0, reply(true, null));
    expect(await promiseState(download)).toEqual({ error: 'http_404' });
    expect(await promiseState(store)).toEqual({ value: ['1F600'] });
    expect(await promiseState(clipboard)).toEqual({ value: null });
  });

  it('rejects with the error value exactly as the host sent it', async () => {
    const { win, handler } = load();
    const calls = ['a', 'b', 'c'].map((name) => win.glyphery!.invoke(name));
    handler.answer(0, reply(false, 'command_not_granted: clipboard_read_image'));
    handler.answer(1, reply(false, { code: 7 }));
    handler.answer(2, reply(false, ''));
    expect(await promiseState(calls[0])).toEqual({ error: 'command_not_granted: clipboard_read_image' });
    expect(await promiseState(calls[1])).toEqual({ error: { code: 7 } });
    expect(await promiseState(calls[2])).toEqual({ error: '' });
  });

  it('fails only the call whose reply is malformed or refused by WebKit', async () => {
    const { win, handler } = load();
    const [broken, refused, fine] = ['a', 'b', 'c'].map((name) => win.glyphery!.invoke(name));
    handler.answer(0, 'not json');
    handler.pending[1].reject('handler failed');
    expect(await promiseState(broken)).toEqual({ error: expect.any(SyntaxError) });
    expect(await promiseState(refused)).toEqual({ error: 'handler failed' });
    expect(await promiseState(fine)).toBe('pending');
    handler.answer(2, reply(true, 3));
    expect(await promiseState(fine)).toEqual({ value: 3 });
  });

  it('fails at once, posting nothing, when the arguments cannot be sent', async () => {
    const { win, handler } = load();
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(await promiseState(win.glyphery!.invoke('x', cyclic))).toEqual({ error: 'malformed_message' });
    expect(handler.posted).toHaveLength(0);
  });
});
