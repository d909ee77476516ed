// Drives the real Glyphery window under Xvfb through WebKitWebDriver (W3C WebDriver over HTTP).
// Each app run gets a private HOME/XDG folders so tests never touch the user's data.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, writeFileSync, chmodSync, mkdirSync, existsSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'node:net';

/**
 * Runs a helper program (xdotool, xclip, openssl, sh) to its end, like execFileSync, but within a
 * time limit (10 s unless `options.timeout` says otherwise): a stuck program, such as a clipboard
 * owner that never lets go, fails the test that ran it instead of blocking the whole run.
 * @param {string} command
 * @param {string[]} args
 * @param {import('node:child_process').ExecFileSyncOptions} [options]
 * @returns {any}
 */
export function runCommand(command, args, options = {}) {
  return execFileSync(command, args, { timeout: 10000, killSignal: 'SIGKILL', ...options });
}

export const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const appBinary = process.env.GLYPHERY_BINARY ?? join(repoRoot, 'build', 'glyphery');

/** @returns {Promise<number>} */
export function freePort() {
  return new Promise((res, rej) => {
    const server = createServer();
    server.once('error', rej);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => (typeof address === 'object' && address ? res(address.port) : rej(new Error('no port'))));
    });
  });
}

/** @param {number} ms */
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * @template T
 * @param {() => Promise<T | undefined | null | false>} probe
 * @returns {Promise<T>}
 */
export async function waitFor(probe, timeoutMs = 20000, stepMs = 50) {
  const end = Date.now() + timeoutMs;
  /** @type {unknown} */
  let last;
  while (Date.now() < end) {
    try {
      const value = await probe();
      // WebDriver hands back a script's undefined as null: both mean "not yet".
      if (value !== undefined && value !== null && value !== false) return /** @type {T} */ (value);
    } catch (error) {
      last = error;
    }
    await sleep(stepMs);
  }
  throw new Error(`timed out after ${timeoutMs} ms${last ? `: ${String(last)}` : ''}`);
}

/** @typedef {{ display: string, stop(): Promise<void> }} Display */

/** @returns {Promise<Display>} */
export async function startXvfb(width = 1600, height = 1000) {
  for (let n = 90 + Math.floor(Math.random() * 300); ; n++) {
    if (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) continue;
    const proc = spawn('Xvfb', [`:${n}`, '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], {
      stdio: 'ignore',
    });
    try {
      await waitFor(async () => existsSync(`/tmp/.X11-unix/X${n}`), 5000);
    } catch (error) {
      proc.kill();
      throw error;
    }
    return { display: `:${n}`, stop: () => stopProcess(proc) };
  }
}

/**
 * @param {import('node:child_process').ChildProcess} proc
 * @returns {Promise<void>}
 */
function stopProcess(proc) {
  return new Promise((res) => {
    if (proc.exitCode !== null || proc.signalCode !== null) return res();
    proc.once('exit', () => res());
    proc.kill('SIGTERM');
    setTimeout(() => proc.kill('SIGKILL'), 3000).unref();
  });
}

/** @typedef {{ home: string, dataHome: string, storeFile: string, downloads: string, binDir: string }} AppProfile */

/** A private HOME with XDG folders; `binDir` is put first on PATH (fake xdg-open lives there). */
/** @returns {AppProfile} */
export function makeProfile() {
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

/**
 * The store file's content, or undefined while it does not exist or cannot be parsed.
 * @param {AppProfile} profile
 */
export function readStore(profile) {
  try {
    return JSON.parse(readFileSync(profile.storeFile, 'utf8'));
  } catch {
    return undefined;
  }
}

/** A fake xdg-open that appends each argument vector (JSON) to `<home>/xdg-open.log`. */
/** @param {AppProfile} profile */
export function installFakeXdgOpen(profile) {
  const log = join(profile.home, 'xdg-open.log');
  const script = join(profile.binDir, 'xdg-open');
  writeFileSync(
    script,
    `#!/usr/bin/env node\nrequire('fs').appendFileSync(${JSON.stringify(log)}, JSON.stringify(process.argv.slice(2)) + '\\n');\n`,
  );
  chmodSync(script, 0o755);
  return log;
}

/**
 * How the app's process ended, when the session was started with `watchExit`: the wrapper runs
 * the app as its child and writes the status and the wall-clock time of the end.
 * @param {AppProfile} profile
 * @returns {{ status: number, endedAt: number } | undefined}
 */
export function appExit(profile) {
  const file = join(profile.home, 'app-exit.json');
  return existsSync(file) ? JSON.parse(readFileSync(file, 'utf8')) : undefined;
}

/**
 * The app's process id, when the session was started with `watchExit`.
 * @param {AppProfile} profile
 * @returns {number | undefined}
 */
export function appPid(profile) {
  const file = join(profile.home, 'app.pid');
  return existsSync(file) ? Number(readFileSync(file, 'utf8').trim()) : undefined;
}

/**
 * @param {AppProfile} profile
 * @param {string} display
 * @param {Record<string, string>} extraEnv
 * @param {boolean} watchExit
 */
function writeWrapper(profile, display, extraEnv, watchExit) {
  const wrapper = join(profile.home, 'glyphery-wrapper.sh');
  const env = appEnvironment(profile, display, extraEnv);
  const exports = Object.entries(env)
    .map(([k, v]) => `export ${k}='${v.replace(/'/g, `'\\''`)}'`)
    .join('\n');
  const log = join(profile.home, 'app.log');
  const run = watchExit
    ? // The shell stays the app's parent to see its status; it ignores the signals a driver may
      // send it (set after the start, so the app keeps the default ones).
      `'${appBinary}' 2>>'${log}' &\napp=$!\ntrap '' TERM INT HUP\necho $app > '${join(profile.home, 'app.pid')}'\n` +
      `wait $app\nstatus=$?\nended=$(date +%s%3N)\n` +
      `printf '{"status":%s,"endedAt":%s}' $status $ended > '${join(profile.home, 'app-exit.tmp')}'\n` +
      `mv '${join(profile.home, 'app-exit.tmp')}' '${join(profile.home, 'app-exit.json')}'\nexit $status\n`
    : `exec '${appBinary}' 2>>'${log}'\n`;
  writeFileSync(wrapper, `#!/bin/sh\nunset WAYLAND_DISPLAY\n${exports}\n${run}`);
  chmodSync(wrapper, 0o755);
  return wrapper;
}

/**
 * The environment the app runs with for `profile`: the one the session's copy has, so that another
 * start (`glyphery --toggle`) finds that copy.
 * @param {AppProfile} profile
 * @param {string} display
 * @param {Record<string, string>} [extraEnv]
 * @returns {Record<string, string>}
 */
export function appEnvironment(profile, display, extraEnv = {}) {
  return {
    GLYPHERY_AUTOMATION: '1',
    HOME: profile.home,
    XDG_DATA_HOME: profile.dataHome,
    XDG_CONFIG_HOME: join(profile.home, '.config'),
    XDG_CACHE_HOME: join(profile.home, '.cache'),
    DISPLAY: display,
    PATH: `${profile.binDir}:${process.env.PATH ?? '/usr/bin:/bin'}`,
    ...extraEnv,
  };
}

export class AppSession {
  /**
   * @param {string} base
   * @param {import('node:child_process').ChildProcess} driver
   * @param {string} id
   */
  constructor(base, driver, id) {
    this.base = base;
    this.driver = driver;
    this.id = id;
  }

  /**
   * @param {Display} display
   * @param {AppProfile} profile
   * @param {Record<string, string>} [extraEnv]
   * @param {{ watchExit?: boolean }} [options] watchExit: record the app's exit (see appExit, appPid)
   * @returns {Promise<AppSession>}
   */
  static async start(display, profile, extraEnv = {}, options = {}) {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
      stdio: 'ignore',
      env: { ...process.env, DISPLAY: display.display },
    });
    const base = `http://127.0.0.1:${port}`;
    await waitFor(async () => (await fetch(`${base}/status`)).ok, 10000);
    const binary = writeWrapper(profile, display.display, extraEnv, options.watchExit ?? false);
    const response = await fetch(`${base}/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: [] } } } }),
    });
    const body = /** @type {{ value: { sessionId?: string, message?: string } }} */ (await response.json());
    if (!body.value.sessionId) {
      await stopProcess(driver);
      throw new Error(`session not created: ${JSON.stringify(body.value)}`);
    }
    const session = new AppSession(base, driver, body.value.sessionId);
    await waitFor(() => session.execute('return document.readyState === "complete"'), 15000);
    return session;
  }

  /** Resolves once the nine category sections exist: the interface has started. */
  categoriesShown() {
    return waitFor(() => this.execute(`return document.querySelectorAll('.emoji-category-section').length === 9`));
  }

  /** Resolves once the first emoji cells are drawn. */
  cellsShown() {
    return waitFor(() => this.execute(`return document.querySelectorAll('.emoji-cell').length > 3`));
  }

  /**
   * @param {string} method
   * @param {string} path
   * @param {unknown} [body]
   * @returns {Promise<any>}
   */
  async command(method, path, body) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: body === undefined ? undefined : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = /** @type {{ value: any }} */ (await response.json());
    if (!response.ok) throw new Error(`${method} ${path}: ${json.value.error}: ${json.value.message}`);
    return json.value;
  }

  /**
   * @param {string} script
   * @param {unknown[]} [args]
   * @returns {Promise<any>}
   */
  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  /** Runs `script` as an async function body; its returned promise's value comes back. */
  /**
   * @param {string} script
   * @param {unknown[]} [args]
   * @returns {Promise<any>}
   */
  executeAsync(script, args = []) {
    const wrapped = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${script} })(...Array.prototype.slice.call(arguments, 0, -1))
        .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error && error.message || error) }));`;
    return this.command('POST', '/execute/async', { script: wrapped, args }).then((r) => {
      if (!r.ok) throw new Error(r.error);
      return r.value;
    });
  }

  /** Calls the host channel from the page; settles with {ok, value} instead of throwing. */
  /**
   * @param {string} name
   * @param {unknown} [args]
   * @returns {Promise<{ ok: boolean, value: any }>}
   */
  invoke(name, args) {
    return this.executeAsync(
      `try { return { ok: true, value: await window.glyphery.invoke(args[0], args[1]) }; } catch (error) { return { ok: false, value: error }; }`,
      [name, args],
    );
  }

  /** @returns {Promise<{ x: number, y: number, width: number, height: number }>} */
  windowRect() {
    return this.command('GET', '/window/rect');
  }

  /** @param {{ width: number, height: number }} rect */
  setWindowRect(rect) {
    return this.command('POST', '/window/rect', rect);
  }

  /**
   * Activates the first element matching `selector` as a click does. WebKitWebDriver on GTK 4
   * answers "unsupported operation" to element clicks, so the page's own click() is used.
   * @param {string} selector
   */
  async click(selector) {
    const found = await this.execute(
      `const el = document.querySelector(arguments[0]); if (!el) return false; el.click(); return true;`,
      [selector],
    );
    if (!found) throw new Error(`no element matches ${selector}`);
  }

  /** @param {string} path */
  async screenshot(path) {
    const base64 = await this.command('GET', '/screenshot');
    writeFileSync(path, Buffer.from(base64, 'base64'));
  }

  /** Asks the window to close (WebDriver's Close Window, which reaches the web view's close request). */
  async closeWindow() {
    await fetch(`${this.base}/session/${this.id}/window`, { method: 'DELETE' });
  }

  /** Closes the window the way a user would, so the app shuts down normally. */
  async close() {
    try {
      await fetch(`${this.base}/session/${this.id}`, { method: 'DELETE' });
    } finally {
      await stopProcess(this.driver);
    }
  }
}

/**
 * Starts openbox on the display, so that a click moves the focus between top-level windows as on
 * a desktop (Xvfb alone has no window manager). Resolves to its stop function.
 * @param {Display} display
 * @returns {Promise<() => Promise<void>>}
 */
export async function startWindowManager(display) {
  const env = { ...process.env, DISPLAY: display.display };
  /** @type {Error | null} */
  let failed = null;
  let said = '';
  let starts = 0;
  const start = () => {
    starts += 1;
    const started = spawn('openbox', ['--sm-disable'], { stdio: ['ignore', 'ignore', 'pipe'], env });
    started.stderr.on('data', (chunk) => (said += chunk));
    started.on('error', (error) => {
      failed = new Error(`openbox could not start (scripts/install-deps.sh installs it): ${error.message}`);
    });
    return started;
  };
  let proc = start();
  // Running once it has taken the root window's supporting-WM property. On a loaded machine openbox
  // has been seen to end before that; it is started again, and its own words explain a failure.
  await waitFor(async () => {
    if (failed) throw failed;
    if (proc.exitCode !== null || proc.signalCode !== null) {
      if (starts >= 3)
        throw new Error(`openbox ended ${starts} times before it ran: ${said.trim() || 'it said nothing'}`);
      proc = start();
      return false;
    }
    const out = runCommand('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env, encoding: 'utf8' });
    if (!/window id/.test(out))
      throw new Error(`not running yet (${starts} start(s)): ${said.trim() || 'openbox said nothing'}`);
    return true;
  }, 30000); // a loaded machine may take a while to start it
  return () => stopProcess(proc);
}
