// Drives the real Glyphery window under Xvfb through WebKitWebDriver (W3C WebDriver over HTTP).
// Each app run gets a private HOME/XDG folders so tests never touch the user's data.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, writeFileSync, chmodSync, mkdirSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createServer } from 'node:net';

export const repoRoot = resolve(__dirname, '..', '..');
export const appBinary = process.env.GLYPHERY_BINARY ?? join(repoRoot, 'build', 'glyphery');

export function freePort(): Promise<number> {
  return new Promise((res, rej) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => (typeof address === 'object' && address ? res(address.port) : rej(new Error('no port'))));
    });
  });
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export async function waitFor<T>(probe: () => Promise<T | undefined | false>, timeoutMs = 10000, stepMs = 50): Promise<T> {
  const end = Date.now() + timeoutMs;
  let last: unknown;
  while (Date.now() < end) {
    try {
      const value = await probe();
      if (value !== undefined && value !== false) return value as T;
    } catch (error) {
      last = error;
    }
    await sleep(stepMs);
  }
  throw new Error(`timed out after ${timeoutMs} ms${last ? `: ${String(last)}` : ''}`);
}

export interface Display {
  display: string;
  stop(): Promise<void>;
}

export async function startXvfb(width = 1600, height = 1000): Promise<Display> {
  for (let n = 90 + Math.floor(Math.random() * 300); ; n++) {
    if (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) continue;
    const proc = spawn('Xvfb', [`:${n}`, '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], { stdio: 'ignore' });
    try {
      await waitFor(async () => existsSync(`/tmp/.X11-unix/X${n}`), 5000);
    } catch (error) {
      proc.kill();
      throw error;
    }
    return { display: `:${n}`, stop: () => stopProcess(proc) };
  }
}

function stopProcess(proc: ChildProcess): Promise<void> {
  return new Promise((res) => {
    if (proc.exitCode !== null || proc.signalCode !== null) return res();
    proc.once('exit', () => res());
    proc.kill('SIGTERM');
    setTimeout(() => proc.kill('SIGKILL'), 3000).unref();
  });
}

export interface AppProfile {
  home: string;
  dataHome: string;
  storeFile: string;
  downloads: string;
  binDir: string;
}

/** A private HOME with XDG folders; `binDir` is put first on PATH (fake xdg-open lives there). */
export function makeProfile(): AppProfile {
  const home = mkdtempSync(join(tmpdir(), 'glyphery-app-'));
  const dataHome = join(home, '.local', 'share');
  const binDir = join(home, 'bin');
  mkdirSync(dataHome, { recursive: true });
  mkdirSync(binDir, { recursive: true });
  return {
    home,
    dataHome,
    storeFile: join(dataHome, 'com.quorvel.glyphery', 'glyphery-store.json'),
    downloads: join(home, 'Downloads'),
    binDir,
  };
}

/** A fake xdg-open that appends each argument vector (JSON) to `<home>/xdg-open.log`. */
export function installFakeXdgOpen(profile: AppProfile): string {
  const log = join(profile.home, 'xdg-open.log');
  const script = join(profile.binDir, 'xdg-open');
  writeFileSync(script, `#!/usr/bin/env node\nrequire('fs').appendFileSync(${JSON.stringify(log)}, JSON.stringify(process.argv.slice(2)) + '\\n');\n`);
  chmodSync(script, 0o755);
  return log;
}

function writeWrapper(profile: AppProfile, display: string, extraEnv: Record<string, string>): string {
  const wrapper = join(profile.home, 'glyphery-wrapper.sh');
  const env: Record<string, string> = {
    GLYPHERY_AUTOMATION: '1',
    HOME: profile.home,
    XDG_DATA_HOME: profile.dataHome,
    XDG_CONFIG_HOME: join(profile.home, '.config'),
    XDG_CACHE_HOME: join(profile.home, '.cache'),
    DISPLAY: display,
    PATH: `${profile.binDir}:${process.env.PATH ?? '/usr/bin:/bin'}`,
    ...extraEnv,
  };
  const exports = Object.entries(env)
    .map(([k, v]) => `export ${k}='${v.replace(/'/g, `'\\''`)}'`)
    .join('\n');
  writeFileSync(wrapper, `#!/bin/sh\nunset WAYLAND_DISPLAY\n${exports}\nexec '${appBinary}' 2>>'${join(profile.home, 'app.log')}'\n`);
  chmodSync(wrapper, 0o755);
  return wrapper;
}

export class AppSession {
  private constructor(
    private readonly base: string,
    private readonly driver: ChildProcess,
    readonly id: string,
  ) {}

  static async start(display: Display, profile: AppProfile, extraEnv: Record<string, string> = {}): Promise<AppSession> {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      stdio: 'ignore',
      env: { ...process.env, DISPLAY: display.display },
    });
    const base = `http://127.0.0.1:${port}`;
    await waitFor(async () => (await fetch(`${base}/status`)).ok, 10000);
    const binary = writeWrapper(profile, display.display, extraEnv);
    const response = await fetch(`${base}/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: [] } } } }),
    });
    const body = (await response.json()) as { value: { sessionId?: string; message?: string } };
    if (!body.value.sessionId) {
      await stopProcess(driver);
      throw new Error(`session not created: ${JSON.stringify(body.value)}`);
    }
    const session = new AppSession(base, driver, body.value.sessionId);
    await waitFor(() => session.execute<boolean>('return document.readyState === "complete"'), 15000);
    return session;
  }

  async command<T>(method: string, path: string, body?: unknown): Promise<T> {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: body === undefined ? undefined : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = (await response.json()) as { value: T & { error?: string; message?: string } };
    if (!response.ok) throw new Error(`${method} ${path}: ${json.value.error}: ${json.value.message}`);
    return json.value;
  }

  execute<T>(script: string, args: unknown[] = []): Promise<T> {
    return this.command<T>('POST', '/execute/sync', { script, args });
  }

  /** Runs `script` as an async function body; its returned promise's value comes back. */
  executeAsync<T>(script: string, args: unknown[] = []): Promise<T> {
    const wrapped = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${script} })(...Array.prototype.slice.call(arguments, 0, -1))
        .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error && error.message || error) }));`;
    return this.command<{ ok: boolean; value: T; error: string }>('POST', '/execute/async', { script: wrapped, args }).then((r) => {
      if (!r.ok) throw new Error(r.error);
      return r.value;
    });
  }

  /** Calls the host channel from the page; settles with {ok, value} instead of throwing. */
  invoke(name: string, args?: unknown): Promise<{ ok: boolean; value: unknown }> {
    return this.executeAsync(
      `try { return { ok: true, value: await window.glyphery.invoke(args[0], args[1]) }; } catch (error) { return { ok: false, value: error }; }`,
      [name, args],
    );
  }

  windowRect(): Promise<{ x: number; y: number; width: number; height: number }> {
    return this.command('GET', '/window/rect');
  }

  setWindowRect(rect: { width: number; height: number }): Promise<unknown> {
    return this.command('POST', '/window/rect', rect);
  }

  async click(selector: string): Promise<void> {
    const element = await this.command<Record<string, string>>('POST', '/element', { using: 'css selector', value: selector });
    await this.command('POST', `/element/${Object.values(element)[0]}/click`, {});
  }

  async screenshot(path: string): Promise<void> {
    const base64 = await this.command<string>('GET', '/screenshot');
    writeFileSync(path, Buffer.from(base64, 'base64'));
  }

  /** Closes the window the way a user would, so the app shuts down normally. */
  async close(): Promise<void> {
    try {
      await fetch(`${this.base}/session/${this.id}`, { method: 'DELETE' });
    } finally {
      await stopProcess(this.driver);
    }
  }
}
