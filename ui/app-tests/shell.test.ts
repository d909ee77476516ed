import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { AppSession, makeProfile, startXvfb, waitFor, type Display, runCommand } from './harness.mjs';
import { attemptNavigation, ownClipboard } from './probes';

describe('the real window', () => {
  let display: Display;
  let app: AppSession;

  beforeAll(async () => {
    display = await startXvfb();
    app = await AppSession.start(display, makeProfile());
  });

  afterAll(async () => {
    await app?.close();
    await display?.stop();
  });

  it('is titled Glyphery with a 1120 x 760 client area and a 420 x 520 minimum', async () => {
    expect(await app.command('GET', '/title')).toBe('Glyphery');
    expect(await app.execute('return [innerWidth, innerHeight]')).toEqual([1120, 760]);
    await app.setWindowRect({ width: 300, height: 300 });
    const size = await waitFor(async () => {
      const s = await app.execute('return [innerWidth, innerHeight]');
      return s[0] !== 1120 ? s : undefined;
    });
    expect(size).toEqual([420, 520]);
    await app.setWindowRect({ width: 1120, height: 760 });
  });

  it('serves the entry document from the interface origin as a secure context', async () => {
    const page = await app.execute(
      `return { origin: location.origin, lang: document.documentElement.lang, secure: isSecureContext, root: !!document.getElementById('root') }`,
    );
    expect(page).toEqual({ origin: 'glyphery://app', lang: 'zh-CN', secure: true, root: true });
  });

  it('writes and reads the system clipboard through invoke', async () => {
    const env = { ...process.env, DISPLAY: display.display };
    expect(await app.invoke('clipboard_write_text', { text: '复制 😀 ok' })).toEqual({ ok: true, value: null });
    expect(runCommand('xclip', ['-o', '-selection', 'clipboard'], { env, encoding: 'utf8' })).toBe('复制 😀 ok');

    // Another program owns the clipboard now (xclip has served the text back before this read).
    const stopXclip = await ownClipboard(env, '来自 xclip 🎉');
    try {
      expect(await app.invoke('clipboard_read_text', {})).toEqual({ ok: true, value: '来自 xclip 🎉' });
    } finally {
      stopXclip();
    }
  });

  it('never reports a clipboard write that a NUL character would cut', async () => {
    const env = { ...process.env, DISPLAY: display.display };
    const read = () => runCommand('xclip', ['-o', '-selection', 'clipboard'], { env, encoding: 'utf8' });
    expect(await app.invoke('clipboard_write_text', { text: '整段 text' })).toEqual({ ok: true, value: null });
    expect(read()).toBe('整段 text');
    expect(await app.invoke('clipboard_write_text', { text: 'a\u0000b' })).toEqual({
      ok: false,
      value: 'text_contains_nul',
    });
    expect(read()).toBe('整段 text');
  });

  it('rejects names outside the grant, unknown names and malformed arguments', async () => {
    const cases: Array<[string, unknown, RegExp]> = [
      ['clipboard_read_image', {}, /^command_not_granted/],
      ['no_such_command', {}, /^unknown_command/],
      ['clipboard_write_text', {}, /^text_must_be_a_string$/],
      ['clipboard_write_text', 'not an object', /^arguments_not_an_object$/],
    ];
    for (const [name, args, error] of cases) {
      const result = await app.invoke(name, args);
      expect(result.ok, name).toBe(false);
      expect(String(result.value)).toMatch(error);
    }
  });

  it('refuses to navigate away from the interface origin', async () => {
    const attempt = `location.href = 'https://example.com/'`;
    expect(await attemptNavigation(app, attempt)).toEqual({
      href: 'glyphery://app/',
      marker: attempt,
      invoke: 'function',
      left: null,
    });
  });
});
