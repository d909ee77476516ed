// Probes for the real window that wait for a signal instead of a fixed time.
import { runCommand, waitFor, type AppSession } from './harness.mjs';

export interface PageState {
  href: string;
  marker: string | null;
  invoke: string;
  /** The attempt that the page's beforeunload saw leaving, or null. */
  left: string | null;
}

/**
 * Runs `attempt`, a script that tries to take the page to another address, and resolves once the
 * host has decided on it, with the page's state then.
 *
 * The page learns that the host let a navigation through from beforeunload, which WebKit fires
 * once the policy answer is "use" and before any network traffic; it writes to sessionStorage, so
 * the note outlives a replaced document. A host call made after the attempt is answered after
 * the host's answer to the attempt (both travel the same connection, in order), so once it comes
 * back, a navigation that was let through has already been noted.
 */
export async function attemptNavigation(app: AppSession, attempt: string): Promise<PageState> {
  await watchLeaving(app, attempt);
  await app.execute(attempt);
  // Two turns of the event loop let a scheduled navigation (location, forms, refresh) start.
  try {
    await app.executeAsync(`
      for (let i = 0; i < 2; i++) await new Promise((r) => setTimeout(r, 0));
      await window.glyphery.invoke('no_such_command', {}).catch(() => undefined);`);
  } catch (error) {
    // A navigation the host let through can unload the page before the script's answer: the
    // departure is then in the note read below, so a refusal check still fails on it.
    if (!/before the unload event/.test(String(error))) throw error;
  }
  return pageState(app);
}

/** Sets the page's marker to `marker` and has its beforeunload note a departure (see PageState). */
export function watchLeaving(app: AppSession, marker: string): Promise<void> {
  return app.execute(
    `sessionStorage.removeItem('navLeft');
     window.navMarker = arguments[0];
     if (!window.navSensor) {
       window.navSensor = true;
       addEventListener('beforeunload', () => sessionStorage.setItem('navLeft', String(window.navMarker)));
     }`,
    [marker],
  );
}

export function pageState(app: AppSession): Promise<PageState> {
  return app.execute(
    `return { href: location.href, marker: window.navMarker ?? null, invoke: typeof window.glyphery?.invoke,
              left: sessionStorage.getItem('navLeft') }`,
  );
}

/**
 * Makes xclip own the clipboard with `text` and resolves once it does (an X client reads `text`
 * back), with a function that ends that xclip.
 */
export async function ownClipboard(env: NodeJS.ProcessEnv, text: string): Promise<() => void> {
  // -quiet keeps xclip in the foreground, so `$!` is its own id; it serves until ended.
  const pid = Number(
    runCommand(
      'sh',
      ['-c', 'printf %s "$1" | xclip -quiet -selection clipboard >/dev/null 2>&1 & echo $!', 'sh', text],
      {
        env,
        encoding: 'utf8',
      },
    ).trim(),
  );
  const stop = () => {
    try {
      process.kill(pid);
    } catch {
      // Already gone: another owner took the clipboard.
    }
  };
  try {
    await waitFor(async () => readClipboard(env) === text, 10000);
  } catch (error) {
    stop();
    throw error;
  }
  return stop;
}

/** The clipboard's text, or '' while it holds none. */
export function readClipboard(env: NodeJS.ProcessEnv): string {
  try {
    return runCommand('xclip', ['-o', '-selection', 'clipboard'], {
      env,
      encoding: 'utf8',
      timeout: 2000,
      stdio: ['ignore', 'pipe', 'ignore'],
    });
  } catch {
    return '';
  }
}
