// The channel script the WebView2 host injects (host/platform/win32/webview2_channel.js, the
// same file the build embeds), run against a fake chrome.webview: where it installs itself and
// how call ids match replies to calls.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { expectFrozenInvoke } from './testing/installed-invoke';
import { promiseState } from './testing/promise-state';

const ORIGIN = 'http://glyphery.localhost';
const TOKEN = 'f00dfeed';
const source = readFileSync(new URL('../../host/platform/win32/webview2_channel.js', import.meta.url), 'utf8');

type Listener = (event: { data: unknown }) => void;

class FakeWebView {
  posted: string[] = [];
  listeners: Listener[] = [];
  failPost = false;
  postMessage(message: string) {
    if (this.failPost) throw new Error('host gone');
    this.posted.push(message);
  }
  addEventListener(type: string, listener: Listener) {
    if (type === 'message') this.listeners.push(listener);
  }
  deliver(data: unknown) {
    for (const listener of this.listeners) listener({ data });
  }
  call(index: number): { id: string; token: string; name: string; args: unknown } {
    return JSON.parse(this.posted[index]);
  }
}

interface FakeWindow {
  top?: FakeWindow;
  location: { origin: string };
  chrome?: { webview?: FakeWebView };
  glyphery?: { invoke(name: string, args?: unknown): Promise<unknown> };
}

function load(options: { origin?: string; child?: boolean; webview?: FakeWebView | null } = {}) {
  const webview = options.webview === undefined ? new FakeWebView() : options.webview;
  const win: FakeWindow = { location: { origin: options.origin ?? ORIGIN } };
  if (webview) win.chrome = { webview };
  win.top = options.child ? ({ location: { origin: ORIGIN } } as FakeWindow) : win;
  const install = new Function(`return (${source}\n);`)();
  install(win, TOKEN, ORIGIN);
  return { win, webview: webview as FakeWebView };
}

describe('WebView2 channel script: where it installs', () => {
  it('gives the interface top document a frozen window.glyphery.invoke', () => {
    expectFrozenInvoke(load().win);
  });

  it.each([
    ['a child frame', { child: true }],
    ['another origin', { origin: 'https://example.com' }],
    ['a look-alike origin', { origin: 'http://glyphery.localhost.example.com' }],
    ['a page without chrome.webview', { webview: null }],
  ])('stays out of %s', (_, options) => {
    const { win, webview } = load(options);
    expect(win.glyphery).toBeUndefined();
    expect(webview?.listeners.length ?? 0).toBe(0);
  });
});

describe('WebView2 channel script: calls and replies', () => {
  it('posts one JSON string per call with an id, the token, the name and the arguments', () => {
    const { win, webview } = load();
    void win.glyphery!.invoke('open_external_url', { url: 'https://example.com/' });
    void win.glyphery!.invoke('store_load');
    expect(webview.posted).toHaveLength(2);
    const [first, second] = [webview.call(0), webview.call(1)];
    expect(first).toMatchObject({ token: TOKEN, name: 'open_external_url', args: { url: 'https://example.com/' } });
    expect(second).toMatchObject({ token: TOKEN, name: 'store_load', args: {} });
    expect(typeof first.id).toBe('string');
    expect(first.id).not.toBe(second.id);
  });

  it('settles each call by its id, in whatever order the replies come', async () => {
    const { win, webview } = load();
    const clipboard = win.glyphery!.invoke('clipboard_write_text', { text: '😀' });
    const download = win.glyphery!.invoke('download_https_file', { url: 'https://x/a.gif', filename: 'a.gif' });
    const store = win.glyphery!.invoke('store_get', { key: 'recentEmojis' });
    webview.deliver({ id: webview.call(1).id, reply: { ok: false, value: 'http_404' } });
    webview.deliver({ id: webview.call(2).id, reply: { ok: true, value: ['1F600'] } });
    webview.deliver({ id: webview.call(0).id, reply: { ok: true, value: null } });
    expect(await promiseState(download)).toEqual({ error: 'http_404' });
    expect(await promiseState(store)).toEqual({ value: ['1F600'] });
    expect(await promiseState(clipboard)).toEqual({ value: null });
  });

  it('takes a reply without a value as null and a malformed reply as a failure', async () => {
    const { win, webview } = load();
    const a = win.glyphery!.invoke('a');
    const b = win.glyphery!.invoke('b');
    webview.deliver({ id: webview.call(0).id, reply: { ok: true } });
    webview.deliver({ id: webview.call(1).id, reply: 'yes' });
    expect(await promiseState(a)).toEqual({ value: null });
    expect(await promiseState(b)).toEqual({ error: 'malformed_reply' });
  });

  it('ignores messages that answer no waiting call, and a second reply to the same id', async () => {
    const { win, webview } = load();
    const call = win.glyphery!.invoke('store_save');
    const id = webview.call(0).id;
    for (const stray of [
      null,
      'text',
      42,
      { id: 1, reply: { ok: true, value: 1 } },
      { id: id + 'x', reply: { ok: true } },
    ]) {
      webview.deliver(stray);
    }
    expect(await promiseState(call)).toBe('pending');
    webview.deliver({ id, reply: { ok: true, value: 'first' } });
    webview.deliver({ id, reply: { ok: false, value: 'second' } });
    expect(await promiseState(call)).toEqual({ value: 'first' });
  });

  it('leaves the calls of a reloaded document alone when an answer for the old one arrives', async () => {
    const before = load();
    void before.win.glyphery!.invoke('download_https_file', { url: 'https://x/a.gif', filename: 'a.gif' });
    const after = load({ webview: new FakeWebView() });
    const call = after.win.glyphery!.invoke('store_load');
    after.webview.deliver({ id: before.webview.call(0).id, reply: { ok: false, value: 'http_500' } });
    expect(await promiseState(call)).toBe('pending');
    after.webview.deliver({ id: after.webview.call(0).id, reply: { ok: true, value: null } });
    expect(await promiseState(call)).toEqual({ value: null });
  });

  it('fails at once when the arguments cannot be sent or the host cannot be reached', async () => {
    const { win, webview } = load();
    const cyclic: Record<string, unknown> = {};
    cyclic.self = cyclic;
    expect(await promiseState(win.glyphery!.invoke('x', cyclic))).toEqual({ error: 'malformed_message' });
    expect(webview.posted).toHaveLength(0);
    webview.failPost = true;
    expect(await promiseState(win.glyphery!.invoke('x'))).toEqual({ error: 'channel_unavailable' });
  });
});
