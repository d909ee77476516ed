import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { existsSync, readFileSync } from 'node:fs';
import {
  AppSession,
  installFakeXdgOpen,
  makeProfile,
  startXvfb,
  waitFor,
  type Display,
  runCommand,
} from './harness.mjs';
import { attemptNavigation, pageState, watchLeaving } from './probes';

// The web view never leaves the interface origin; new windows for web addresses go to the
// default browser (a fake xdg-open on PATH records its argument vectors). "Nothing happened" is
// decided once a later, harmless host call has come back, never after a fixed wait.

describe('navigation lock of the real window', () => {
  let display: Display;
  let app: AppSession;
  let xdgLog: string;

  const recorded = (): string[][] =>
    existsSync(xdgLog)
      ? readFileSync(xdgLog, 'utf8')
          .trim()
          .split('\n')
          .filter(Boolean)
          .map((line) => JSON.parse(line))
      : [];

  /**
   * A real pointer click through the X server, so the page sees a user gesture (popups from
   * script alone are blocked). WebKitWebDriver on GTK 4 has no element click or pointer actions.
   */
  const userClick = async (selector: string) => {
    const box = await app.execute(
      `const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]`,
      [selector],
    );
    const rect = await app.windowRect();
    const [x, y] = [Math.round(rect.x + box[0]), Math.round(rect.y + box[1])];
    runCommand(
      'xdotool',
      ['mousemove', `${x}`, `${y}`, 'sleep', '0.2', 'mousedown', '1', 'sleep', '0.1', 'mouseup', '1'],
      {
        env: { ...process.env, DISPLAY: display.display },
      },
    );
  };

  /** Puts a fixed, clickable element (built by `html`) on top of the interface. */
  const overlay = (html: string) =>
    app.execute(
      `document.getElementById('nav-probe')?.remove();
       const box = document.createElement('div');
       box.id = 'nav-probe';
       box.style.cssText = 'position:fixed;left:200px;top:200px;z-index:2147483647;background:#fff;padding:20px';
       box.innerHTML = arguments[0];
       document.body.append(box);
       window.probeClicks = 0;
       box.addEventListener('click', () => window.probeClicks++);`,
      [html],
    );

  /**
   * An open_external_url call made after the click's window request: it reaches the host after
   * that request, and is answered once its own address is recorded.
   */
  const browserMarker = async (n: number) => {
    const url = `https://example.com/marker-${n}`;
    const result = await app.executeAsync(
      `for (let i = 0; i < 2; i++) await new Promise((r) => setTimeout(r, 0));
       return await window.glyphery.invoke('open_external_url', { url: args[0] });`,
      [url],
    );
    expect(result).toBeNull();
    return [url];
  };

  /**
   * Runs `navigate` on a frame holding an inline document and yields, once the host has decided
   * (see attemptNavigation), whether that document began to unload and where the frame is.
   */
  const frameAttempt = (navigate: string): Promise<{ left: boolean; href: string }> =>
    app.executeAsync(`
      const frame = document.createElement('iframe');
      const loaded = new Promise((r) => frame.addEventListener('load', r, { once: true }));
      frame.srcdoc = '<body>first</body>';
      document.body.append(frame);
      await loaded;
      window.frameLeft = false;
      frame.contentWindow.addEventListener('beforeunload', () => { window.frameLeft = true; });
      ${navigate};
      for (let i = 0; i < 2; i++) await new Promise((r) => setTimeout(r, 0));
      await window.glyphery.invoke('no_such_command', {}).catch(() => undefined);
      let href;
      try { href = frame.contentWindow.location.href; } catch { href = 'cross-origin document'; }
      frame.remove();
      return { left: window.frameLeft, href };`);

  beforeAll(async () => {
    display = await startXvfb();
    const profile = makeProfile();
    xdgLog = installFakeXdgOpen(profile);
    app = await AppSession.start(display, profile);
    await app.categoriesShown();
    expect(() =>
      runCommand('xdotool', ['getmouselocation'], { env: { ...process.env, DISPLAY: display.display } }),
    ).not.toThrow();
  });

  afterAll(async () => {
    await app?.close();
    await display?.stop();
  });

  it('keeps the page when a script, a link, a form or a refresh tries to load another address', async () => {
    const attempts = [
      `location.href = 'https://example.com/href'`,
      `location.assign('http://example.com/assign')`,
      `location.replace('https://example.com/replace')`,
      `location.href = 'file:///etc/passwd'`,
      `location.href = 'data:text/html,<h1>data</h1>'`,
      `location.href = URL.createObjectURL(new Blob(['<h1>blob</h1>'], { type: 'text/html' }))`,
      `window.open('https://example.com/open-self', '_self')`,
      `window.open('https://example.com/open-top', '_top')`,
      `const a = document.createElement('a'); a.href = 'https://example.com/link-self'; document.body.append(a); a.click()`,
      `const a = document.createElement('a'); a.href = 'https://example.com/link-top'; a.target = '_top'; document.body.append(a); a.click()`,
      `const f = document.createElement('form'); f.action = 'https://example.com/form-get'; f.innerHTML = '<input name=q value=x>'; document.body.append(f); f.submit()`,
      `const f = document.createElement('form'); f.action = 'https://example.com/form-post'; f.method = 'post'; document.body.append(f); f.requestSubmit()`,
      `const m = document.createElement('meta'); m.httpEquiv = 'refresh'; m.content = '0;url=https://example.com/refresh'; document.head.append(m)`,
    ];
    for (const attempt of attempts) {
      // Not left (beforeunload never ran) and not replaced, not even by a reload: the marker survives.
      expect(await attemptNavigation(app, attempt), attempt).toEqual({
        href: 'glyphery://app/',
        marker: attempt,
        invoke: 'function',
        left: null,
      });
    }
    // A frame gets no external document either.
    expect(await frameAttempt(`frame.contentWindow.location.href = 'https://example.com/framed'`)).toEqual({
      left: false,
      href: 'about:srcdoc',
    });
    expect(recorded()).toEqual([]);
  });

  it('notices a navigation that the host lets through, so the checks above can fail', async () => {
    expect(await frameAttempt(`frame.srcdoc = '<body>second</body>'`)).toMatchObject({ left: true });
    const attempt = `location.href = 'glyphery://app/?again'`;
    expect(await attemptNavigation(app, attempt)).toMatchObject({ left: attempt });
    await waitFor(async () => (await pageState(app)).marker === null);
    await app.categoriesShown();
  });

  it('brings the interface back when the top frame is sent to a blank document', async () => {
    await app.execute(`window.navMarker = 'before blank'; location.href = 'about:blank'`);
    await waitFor(async () => {
      const now = await pageState(app);
      return now.href === 'glyphery://app/' && now.invoke === 'function' && now.marker === null;
    });
    await app.categoriesShown();
    expect(await app.invoke('clipboard_write_text', { text: 'back' })).toEqual({ ok: true, value: null });
  });

  it('hands web addresses of new windows to the default browser and nothing else', async () => {
    await watchLeaving(app, 'new windows');
    const clicks: Array<[string, string]> = [
      ['a', `<a href="https://example.com/blank-link?q=1&amp;r=%E2%9C%93" target="_blank">https link</a>`],
      ['a', `<a href="http://example.org/plain" target="_blank" rel="noopener">http link</a>`],
      ['a', `<a href="https://example.com/named" target="somewhere">named target</a>`],
      [
        'button',
        `<button onclick="window.probeOpened = String(window.open('https://example.com/open?a=1&b=2 x'))">open</button>`,
      ],
      [
        'button',
        `<button onclick="window.probeOpened = String(window.open('http://example.net/popup', 'pop', 'width=300'))">popup</button>`,
      ],
      [
        'button',
        `<form action="https://example.com/form-blank" target="_blank"><input name="q" value="笑"><button>send</button></form>`,
      ],
      // Not web addresses: refused without reaching the browser.
      ['a', `<a href="mailto:someone@example.com" target="_blank">mail</a>`],
      ['a', `<a href="file:///etc/passwd" target="_blank">file</a>`],
      ['a', `<a href="data:text/html,hi" target="_blank">data</a>`],
      ['button', `<button onclick="window.probeOpened = String(window.open('about:blank'))">blank</button>`],
      ['button', `<button onclick="window.probeOpened = String(window.open('javascript:alert(1)'))">js</button>`],
      ['button', `<button onclick="window.probeOpened = String(window.open('ftp://example.com/x'))">ftp</button>`],
    ];
    const expected: string[][] = [];
    const browser: Array<string[] | null> = [
      ['https://example.com/blank-link?q=1&r=%E2%9C%93'],
      ['http://example.org/plain'],
      ['https://example.com/named'],
      ['https://example.com/open?a=1&b=2%20x'],
      ['http://example.net/popup'],
      ['https://example.com/form-blank?q=%E7%AC%91'],
      null,
      null,
      null,
      null,
      null,
      null,
    ];
    for (const [i, [target, html]] of clicks.entries()) {
      await overlay(html);
      await userClick(`#nav-probe ${target}`);
      await waitFor(() => app.execute(`return window.probeClicks === 1`), 3000);
      // The browser gets the address once (its opener is started before the marker's, but may
      // write later, so it is awaited first), or, when it must get nothing, nothing before the marker.
      const wanted = browser[i];
      if (wanted) {
        expected.push(wanted);
        await waitFor(async () => recorded().length >= expected.length, 10000);
      }
      expected.push(await browserMarker(i));
      expect(recorded(), html).toEqual(expected);
      expect(await pageState(app), html).toEqual({
        href: 'glyphery://app/',
        marker: 'new windows',
        invoke: 'function',
        left: null,
      });
      const opened = await app.execute(`return window.probeOpened ?? null`);
      expect(opened === null || opened === 'null', html).toBe(true);
    }
    await app.execute(`document.getElementById('nav-probe')?.remove()`);
  });

  it('sends open_external_url addresses to the browser as one argument', async () => {
    const url = 'https://example.com/a b?x=1&y="2"|<3>;$(id)`id`';
    expect(await app.invoke('open_external_url', { url })).toEqual({ ok: true, value: null });
    expect(recorded().at(-1)).toEqual([url]);
    expect(await pageState(app)).toMatchObject({ href: 'glyphery://app/', invoke: 'function' });
  });
});
