// The channel script the WebKitGTK host injects (host/platform/gtk/gtk_channel.js, the same file
// the build embeds, with the run's token in place of its placeholder), run against a fake
// window.webkit.messageHandlers.glyphery. As WebKit's handler with reply does, the fake answers
// each posted message through a promise of its own: the pairing of calls and replies that ids do
// in the WebView2 script, so a reply can only settle the call it belongs to.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { expectFrozenInvoke } from './testing/installed-invoke';
import { promiseState } from './testing/promise-state';

const TOKEN = 'f00dfeed';
const PLACEHOLDER = '__GLYPHERY_CHANNEL_TOKEN__';
const file = readFileSync(new URL('../../host/platform/gtk/gtk_channel.js', import.meta.url), 'utf8');
const source = file.replace(PLACEHOLDER, TOKEN);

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

interface FakeWindow {
  webkit?: { messageHandlers?: Record<string, FakeHandler> };
  glyphery?: { invoke(name: string, args?: unknown): Promise<unknown> };
}

const withHandler = () => ({ webkit: { messageHandlers: { glyphery: new FakeHandler() } } });

function load({ webkit }: { webkit?: FakeWindow['webkit'] } = withHandler()) {
  const win: FakeWindow = { webkit };
  new Function('window', source)(win);
  return { win, handler: webkit?.messageHandlers?.glyphery as FakeHandler };
}

const reply = (ok: boolean, value: unknown) => JSON.stringify({ ok, value });

describe('GTK channel script: where it installs', () => {
  it('holds exactly one token placeholder for the host to fill', () => {
    expect(file.split(PLACEHOLDER)).toHaveLength(2);
  });

  it('gives the page a frozen window.glyphery.invoke', () => {
    expectFrozenInvoke(load().win);
  });

  it.each([
    ['a page without window.webkit', undefined],
    ['a page without message handlers', {}],
    ['a page without the glyphery handler', { messageHandlers: { other: new FakeHandler() } }],
  ])('stays out of %s', (_, webkit) => {
    const { win } = load({ webkit });
    expect(win.glyphery).toBeUndefined();
  });
});

describe('GTK channel script: calls and replies', () => {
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
