import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import {
  AppSession,
  installFakeXdgOpen,
  makeProfile,
  startXvfb,
  waitFor,
  type AppProfile,
  type Display,
  runCommand,
} from './harness.mjs';

// Hostile input on the host-command channel of the real window: every call must end in an error
// value (never a hang, a crash or a success it should not get), and the app must go on working.

const STORE_OPS = [
  'store_load',
  'store_get_store',
  'store_set',
  'store_get',
  'store_has',
  'store_delete',
  'store_clear',
  'store_reset',
  'store_keys',
  'store_values',
  'store_entries',
  'store_length',
  'store_reload',
  'store_save',
] as const;
const KEYED_OPS = new Set(['store_set', 'store_get', 'store_has', 'store_delete']);
const PATH_OPS = new Set(['store_load', 'store_get_store']);

// Page-side helpers for argument expressions: `big` is a 10 MB string, `deep(n)` an array nested n levels.
const pageHelpers = (expr: string) => `
  ${/\bbig\b/.test(expr) ? "const big = 'a'.repeat(10 * 1024 * 1024);" : ''}
  const deep = (n) => { let v = 1; for (let i = 0; i < n; i++) v = [v]; return v; };`;

type Result = { ok: boolean; value: string; length: number };

describe('host channel under abuse', () => {
  let display: Display;
  let profile: AppProfile;
  let xdgLog: string;
  let app: AppSession;
  let rid: number;

  /** Invokes `name` with the page-side expression `argsExpr`; the value comes back shortened. */
  const call = (name: unknown, argsExpr: string): Promise<Result> =>
    app.executeAsync(
      `${pageHelpers(argsExpr)}
      const shorten = (v) => { const s = typeof v === 'string' ? v : JSON.stringify(v); return { value: String(s).slice(0, 200), length: String(s).length }; };
      try { return { ok: true, ...shorten(await window.glyphery.invoke(args[0], ${argsExpr})) }; }
      catch (error) { return { ok: false, ...shorten(error) }; }`,
      [name],
    );

  const clipboardText = () =>
    runCommand('xclip', ['-o', '-selection', 'clipboard'], {
      env: { ...process.env, DISPLAY: display.display },
      encoding: 'utf8',
    });

  beforeAll(async () => {
    display = await startXvfb();
    profile = makeProfile();
    xdgLog = installFakeXdgOpen(profile);
    app = await AppSession.start(display, profile);
    await app.categoriesShown();
    const opened = await app.invoke('store_load', { path: 'abuse.json' });
    expect(opened.ok).toBe(true);
    rid = opened.value;
  });

  afterAll(async () => {
    await app?.close();
    await display?.stop();
  });

  it(
    'answers missing, mistyped, huge and nested arguments of every command with an error',
    { timeout: 300000 },
    async () => {
      const cases: Array<[string, string, RegExp]> = [
        ['clipboard_write_text', '{}', /^text_must_be_a_string$/],
        ['clipboard_write_text', '{ text: 7 }', /^text_must_be_a_string$/],
        ['clipboard_write_text', '{ text: null }', /^text_must_be_a_string$/],
        ['clipboard_write_text', '{ text: [big] }', /^text_must_be_a_string$/],
        ['clipboard_write_text', '{ text: deep(60) }', /^text_must_be_a_string$/],
        ['clipboard_write_text', '{ text: deep(5000) }', /^nesting_too_deep$/],
        ['clipboard_write_text', '"text"', /^arguments_not_an_object$/],
        ['clipboard_read_text', '[1, 2]', /^arguments_not_an_object$/],
        ['clipboard_read_text', '{ x: deep(200) }', /^nesting_too_deep$/],
        ['open_external_url', '{}', /^invalid args `url` for command `open_external_url`: .*missing/],
        ['open_external_url', '{ url: 7 }', /^invalid args `url` for command `open_external_url`: .*number/],
        ['open_external_url', '{ url: { href: "https://example.com/" } }', /^invalid args `url`.*object/],
        ['open_external_url', '{ url: big }', /^invalid_url$/],
        ['open_external_url', '{ url: "https://example.com/" + big }', /^Argument list too long$/],
        ['open_external_url', '{ url: "javascript:alert(1)" }', /^invalid_url$/],
        ['open_external_url', '{ url: "file:///etc/passwd" }', /^invalid_url$/],
        ['open_external_url', '{ url: " https://example.com/" }', /^invalid_url$/],
        ['open_external_url', '{ url: "https://example.com/\\u0000x" }', /^invalid_url$/],
        ['open_external_url', '42', /^arguments_not_an_object$/],
        ['download_https_file', '{}', /^invalid args `url` for command `download_https_file`/],
        ['download_https_file', '{ url: "x" }', /^invalid args `filename` for command `download_https_file`/],
        ['download_https_file', '{ url: 1, filename: "a.gif" }', /^invalid args `url`.*number/],
        ['download_https_file', '{ url: "x", filename: false }', /^invalid args `filename`.*boolean/],
        ['download_https_file', '{ url: big, filename: big }', /^invalid_url$/],
        ['download_https_file', '{ url: "http://example.com/a.gif", filename: "a.gif" }', /^unsupported_url$/],
        [
          'download_https_file',
          '{ url: "https://example.com/" + big, filename: "a.gif" }',
          /^(invalid_url|unsupported_url)$/,
        ],
        ['download_https_file', '{ url: "file:///etc/passwd", filename: "a.gif" }', /^unsupported_url$/],
        ['download_https_file', '{ url: deep(300), filename: "a.gif" }', /^nesting_too_deep$/],
        ['store_load', '{}', /^missing_path$/],
        ['store_load', '{ path: 7 }', /^invalid_path$/],
        ['store_load', '{ path: deep(20) }', /^invalid_path$/],
        ['store_load', '{ path: "" }', /^invalid_path$/],
        ['store_load', '{ path: "/etc/passwd" }', /^invalid_path$/],
        ['store_load', '{ path: "../../escape.json" }', /^invalid_path$/],
        ['store_load', '{ path: "a/../../escape.json" }', /^invalid_path$/],
        ['store_load', '{ path: "x\\u0000y.json" }', /^invalid_path$/],
        ['store_get_store', '{ path: 7 }', /^invalid_path$/],
        ['store_set', `{ rid: RID, key: "k" }`, /^missing_value$/],
        ['store_set', `{ rid: RID, key: "k", value: undefined }`, /^missing_value$/],
        ['store_set', `{ rid: RID, key: "k", value: deep(200) }`, /^nesting_too_deep$/],
        ['store_set', `{ rid: big, key: "k", value: 1 }`, /^invalid_rid$/],
        ['store_get', `{ rid: RID, key: 1, value: big }`, /^invalid_key$/],
        ['store_keys', `{ rid: big }`, /^invalid_rid$/],
      ];
      // Every store operation on an opened store, by its rid and key.
      for (const op of STORE_OPS) {
        if (PATH_OPS.has(op)) continue;
        const key = KEYED_OPS.has(op) ? ', key: "k", value: 1' : '';
        cases.push(
          [op, `{}`, /^missing_rid$/],
          [op, `{ rid: null${key} }`, /^missing_rid$/],
          [op, `{ rid: "RID"${key} }`, /^invalid_rid$/],
          [op, `{ rid: 1.5${key} }`, /^invalid_rid$/],
          [op, `{ rid: -1${key} }`, /^invalid_rid$/],
          [op, `{ rid: 1e300${key} }`, /^invalid_rid$/],
          [op, `{ rid: [RID]${key} }`, /^invalid_rid$/],
          [op, `{ rid: 987654${key} }`, /^unknown_store$/],
          [op, `"rid"`, /^arguments_not_an_object$/],
          [op, `{ rid: RID, nested: deep(129) }`, /^nesting_too_deep$/],
        );
        if (KEYED_OPS.has(op)) {
          cases.push(
            [op, `{ rid: RID, value: 1 }`, /^missing_key$/],
            [op, `{ rid: RID, key: 7, value: 1 }`, /^invalid_key$/],
            [op, `{ rid: RID, key: { a: 1 }, value: 1 }`, /^invalid_key$/],
            [op, `{ rid: RID, key: deep(100), value: 1 }`, /^invalid_key$/],
          );
        }
      }
      const failures: string[] = [];
      for (const [name, argsExpr, error] of cases) {
        const result = await call(name, argsExpr.replaceAll('RID', String(rid)));
        if (result.ok || !error.test(result.value)) failures.push(`${name} ${argsExpr} -> ${JSON.stringify(result)}`);
      }
      expect(failures).toEqual([]);
      // None of the bad addresses reached the default browser, and the store was left unchanged.
      expect(existsSync(xdgLog)).toBe(false);
      expect((await call('store_keys', `{ rid: ${rid} }`)).value).toBe('[]');
    },
  );

  it('rejects unknown names, names outside the grant and names that are not text', { timeout: 120000 }, async () => {
    const names: Array<[string, RegExp]> = [
      ['""', /^missing_command_name$/],
      ['7', /^missing_command_name$/],
      ['undefined', /^missing_command_name$/],
      ['["clipboard_read_text"]', /^missing_command_name$/],
      ['"no_such_command"', /^unknown_command: no_such_command$/],
      ['"__proto__"', /^unknown_command: __proto__$/],
      ['"constructor"', /^unknown_command: constructor$/],
      ['"toString"', /^unknown_command: toString$/],
      ['"Open_External_Url"', /^unknown_command: Open_External_Url$/],
      ['"open_external_url "', /^unknown_command: open_external_url $/],
      ['"clipboard_read_text\\u0000"', /^unknown_command: clipboard_read_text/],
      ['"clipboard_read_image"', /^command_not_granted: clipboard_read_image$/],
      ['"clipboard_write_html"', /^command_not_granted: clipboard_write_html$/],
      ['"fs_read_file"', /^command_not_granted: fs_read_file$/],
      ['"process_spawn"', /^command_not_granted: process_spawn$/],
      ['"window_create"', /^command_not_granted: window_create$/],
      ['big', /^unknown_command: a{100}/],
    ];
    for (const [nameExpr, error] of names) {
      const result: Result = await app.executeAsync(
        `${pageHelpers(nameExpr)}
        try { await window.glyphery.invoke(${nameExpr}, {}); return { ok: true, value: '' }; }
        catch (error) { return { ok: false, value: String(error).slice(0, 200) }; }`,
      );
      expect(result, nameExpr).toEqual({ ok: false, value: expect.stringMatching(error) });
    }
  });

  it(
    'keeps a 10 MB value intact and refuses deep nesting before it reaches the store file',
    { timeout: 120000 },
    async () => {
      expect(await call('store_set', `{ rid: ${rid}, key: "big", value: big }`)).toMatchObject({ ok: true });
      expect(await call('store_set', `{ rid: ${rid}, key: big, value: deep(100) }`)).toMatchObject({ ok: true });
      expect(await call('store_set', `{ rid: ${rid}, key: "deep", value: deep(20000) }`)).toMatchObject({
        ok: false,
        value: 'nesting_too_deep',
      });
      const got = await app.executeAsync(
        `const [value, exists] = await window.glyphery.invoke('store_get', { rid: args[0], key: 'big' });
       return { exists, length: value.length, plain: /^a+$/.test(value) };`,
        [rid],
      );
      expect(got).toEqual({ exists: true, length: 10 * 1024 * 1024, plain: true });
      expect(await call('store_save', `{ rid: ${rid} }`)).toMatchObject({ ok: true });

      const file = join(profile.dataHome, 'com.quorvel.glyphery', 'abuse.json');
      // Two 10 MB strings plus indentation of at most 100 levels: no blow-up with the depth.
      expect(statSync(file).size).toBeLessThan(21 * 1024 * 1024);
      const stored = JSON.parse(readFileSync(file, 'utf8'));
      expect(Object.keys(stored).map((k) => k.length)).toEqual([3, 10 * 1024 * 1024]);
      expect(stored.big).toHaveLength(10 * 1024 * 1024);

      expect(await call('store_clear', `{ rid: ${rid} }`)).toMatchObject({ ok: true });
      expect(await call('store_length', `{ rid: ${rid} }`)).toMatchObject({ ok: true, value: '0' });
    },
  );

  it('refuses raw channel messages that do not come from the injected invoke of the top frame', async () => {
    await app.invoke('clipboard_write_text', { text: 'before the forged calls' });
    // The call every forged message tries: put "forged" on the clipboard.
    const forged = (token: string) => JSON.stringify({ token, name: 'clipboard_write_text', args: { text: 'forged' } });

    // The page's scripts have no message handler: they reach it only through the channel's call
    // event, and a message without this run's token, or not a call at all, is refused there.
    const topFrame = await app.executeAsync(
      `const send = (detail) => new Promise((resolve) => {
         const id = detail.slice(0, detail.indexOf(' '));
         const listen = (event) => {
           if (typeof event.detail !== 'string' || !event.detail.startsWith(id + ' ')) return;
           removeEventListener('glyphery:reply', listen);
           resolve(JSON.parse(event.detail.slice(id.length + 1)).value);
         };
         addEventListener('glyphery:reply', listen);
         if (dispatchEvent(new CustomEvent('glyphery:call', { detail, cancelable: true }))) resolve('not taken');
       });
       const untaken = (detail) => dispatchEvent(new CustomEvent('glyphery:call', { detail, cancelable: true }));
       return {
         handler: typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.glyphery),
         replies: [
           await send('f1 ' + args[0]),
           await send('f2 ' + args[1]),
           await send('f3 ' + JSON.stringify({ name: 'clipboard_write_text', args: { text: 'forged' } })),
           await send('f4 {"name":'),
           await send('f5 42'),
         ],
         // Not a call: left for nobody (the event is not taken).
         untaken: [untaken({ token: 'x' }), untaken(42), untaken(' ' + args[0]), untaken('nospace')],
       };`,
      [forged(''), forged('0123456789abcdef0123456789abcdef')],
    );
    expect(topFrame).toEqual({
      handler: 'undefined',
      replies: [
        'not_interface_origin',
        'not_interface_origin',
        'not_interface_origin',
        'malformed_message',
        'malformed_message',
      ],
      untaken: [true, true, true, true],
    });
    expect(clipboardText()).toBe('before the forged calls');
  });

  it('refuses calls with the right token from every frame: same-origin, sandboxed, blank, data: and blob:', async () => {
    await app.invoke('clipboard_write_text', { text: 'before the right-token forgeries' });
    // The run's token, read off a real call of the top document: where the page reaches the message
    // handler, from its postMessage; else from the call the page script hands to the channel's world.
    const token: string = await app.executeAsync(
      `let sent = '';
       const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.glyphery;
       const post = handler && handler.postMessage;
       if (handler) handler.postMessage = function (message) { sent = message; return post.call(this, message); };
       const listen = (event) => { sent = String(event.detail).slice(String(event.detail).indexOf(' ') + 1); };
       addEventListener('glyphery:call', listen);
       try { await window.glyphery.invoke('clipboard_read_text', {}); }
       finally { removeEventListener('glyphery:call', listen); if (handler) handler.postMessage = post; }
       return JSON.parse(sent).token;`,
    );
    expect(token).toMatch(/^[0-9a-f]{32}$/);
    const message = JSON.stringify({ token, name: 'clipboard_write_text', args: { text: 'forged' } });

    const outcome = await app.executeAsync(
      `const message = args[0];
       const settle = (p) => p.then((r) => 'answered: ' + JSON.parse(r).value, (e) => 'rejected: ' + e);
       // A blank frame of the interface's origin, driven from here.
       const blank = document.createElement('iframe');
       document.body.appendChild(blank);
       const b = blank.contentWindow;
       const bh = b.webkit && b.webkit.messageHandlers && b.webkit.messageHandlers.glyphery;
       const blankResult = [bh ? await settle(bh.postMessage(message)) : 'no handler', 'invoke: ' + typeof b.glyphery];

       // Documents that post with their own script, same-origin and sandboxed (an opaque origin): to
       // the handler where they find one, and by the channel's call event in their own window.
       const script = '<script>const report = (v) => parent.postMessage({ probe: location.href + " " + String(origin), v }, "*");' +
         'addEventListener("glyphery:reply", () => report("answered by event"));' +
         'dispatchEvent(new CustomEvent("glyphery:call", { detail: "1 " + ' + JSON.stringify(JSON.stringify(message)) + ', cancelable: true }));' +
         'report("invoke: " + typeof window.glyphery);' +
         'const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.glyphery;' +
         'if (!h) report("no handler"); else h.postMessage(' + JSON.stringify(message) + ').then((r) => report("answered: " + JSON.parse(r).value), (e) => report("rejected: " + e));<\\/script>';
       const reports = [];
       addEventListener('message', (event) => { if (event.data && event.data.probe !== undefined) reports.push(event.data); });
       const frame = (setup) => { const f = document.createElement('iframe'); setup(f); document.body.appendChild(f); return f; };
       frame((f) => { f.srcdoc = script; });
       frame((f) => { f.setAttribute('sandbox', 'allow-scripts'); f.srcdoc = script; });
       // Documents of other origins that would post if they ever loaded.
       const dataFrame = frame((f) => { f.src = 'data:text/html,' + encodeURIComponent(script); });
       const blobFrame = frame((f) => { f.src = URL.createObjectURL(new Blob([script], { type: 'text/html' })); });
       // Wait for the four expected reports however slow the machine, then a moment more for any stray one.
       for (const until = Date.now() + 20000; reports.length < 4 && Date.now() < until; ) await new Promise((r) => setTimeout(r, 50));
       await new Promise((r) => setTimeout(r, 500));
       const href = (f) => { try { return f.contentWindow.location.href; } catch { return 'cross-origin'; } };
       return { blank: blankResult, frames: reports.map((r) => r.probe + ': ' + r.v).sort(), data: href(dataFrame), blob: href(blobFrame) };`,
      [message],
    );
    expect(outcome).toEqual({
      blank: ['no handler', 'invoke: undefined'],
      frames: [
        'about:srcdoc glyphery://app: invoke: undefined',
        'about:srcdoc glyphery://app: no handler',
        'about:srcdoc null: invoke: undefined',
        'about:srcdoc null: no handler',
      ],
      // The navigation lock keeps them from loading, so they report nothing.
      data: expect.not.stringMatching(/^data:/),
      blob: expect.not.stringMatching(/^blob:/),
    });
    expect(clipboardText()).toBe('before the right-token forgeries');
  });

  it('keeps working afterwards: clipboard round trip, rendering and a copy from the grid', async () => {
    expect(await app.invoke('clipboard_write_text', { text: '仍然可用 ✅' })).toEqual({ ok: true, value: null });
    expect(clipboardText()).toBe('仍然可用 ✅');
    expect(await app.invoke('clipboard_read_text', {})).toEqual({ ok: true, value: '仍然可用 ✅' });

    const page = await app.execute(
      `return { origin: location.origin, sections: document.querySelectorAll('.emoji-category-section').length,
                cells: document.querySelectorAll('.emoji-cell').length, width: document.querySelector('.app-shell').getBoundingClientRect().width }`,
    );
    expect(page.origin).toBe('glyphery://app');
    expect(page.sections).toBe(9);
    expect(page.cells).toBeGreaterThan(100);
    expect(page.width).toBeGreaterThan(400);

    await app.click('.emoji-cell');
    await waitFor(async () => clipboardText() === '😀');
    expect(await waitFor(() => app.execute(`return document.querySelector('.toast')?.textContent`))).toBe('已复制 😀');
    expect(existsSync(xdgLog)).toBe(false);
  });
});
