// What the app's window shows outside the web page, read from its accessibility tree: GTK 4 tells
// the AT-SPI registry about every widget, a label by its text. Each app run gets a private session
// bus (dbus-daemon), on which the AT-SPI bus is started on demand.
import { spawn } from 'node:child_process';
import { runCommand } from './harness.mjs';

export interface SessionBus {
  /** For DBUS_SESSION_BUS_ADDRESS. */
  address: string;
  stop(): Promise<void>;
}

/** A private session bus; `env` (DISPLAY) goes to the services it starts. */
export function startSessionBus(env: Record<string, string>): Promise<SessionBus> {
  const proc = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
    env: { ...process.env, ...env },
  });
  const stop = () =>
    new Promise<void>((resolve) => {
      if (proc.pid === undefined || proc.exitCode !== null || proc.signalCode !== null) return resolve();
      proc.once('exit', () => resolve());
      proc.kill('SIGTERM');
    });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('dbus-daemon gave no address within 10 s')), 10000);
    let out = '';
    proc.stdout!.on('data', (chunk) => {
      out += chunk;
      const line = out.split('\n');
      if (line.length > 1) {
        clearTimeout(timer);
        resolve({ address: line[0]!.trim(), stop });
      }
    });
    proc.once('error', (error) => {
      clearTimeout(timer);
      reject(new Error(`dbus-daemon could not start (scripts/install-deps.sh installs it): ${error.message}`));
    });
    proc.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`dbus-daemon exited (${code})`));
    });
  });
}

/** The texts of the GVariant strings in gdbus's printed answer, in order. */
function quoted(printed: string): string[] {
  return [...printed.matchAll(/'((?:[^'\\]|\\.)*)'/g)].map((m) => m[1]!.replace(/\\(.)/g, '$1'));
}

/**
 * The accessible names in the tree of every application on `bus`, breadth first, down to `depth`
 * levels below the applications: the window, its child, and so on.
 */
export function accessibleNames(bus: SessionBus, depth = 4): string[] {
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address };
  const gdbus = (args: string[]) => runCommand('gdbus', ['call', ...args], { env, encoding: 'utf8', timeout: 5000 });
  const [a11y] = quoted(
    gdbus([
      '--session',
      '--dest',
      'org.a11y.Bus',
      '--object-path',
      '/org/a11y/bus',
      '--method',
      'org.a11y.Bus.GetAddress',
    ]),
  );
  if (!a11y) return [];
  const at = (name: string, path: string, ...call: string[]) =>
    gdbus(['--address', a11y, '--dest', name, '--object-path', path, '--method', ...call]);
  const children = (name: string, path: string): [string, string][] => {
    const parts = quoted(at(name, path, 'org.a11y.atspi.Accessible.GetChildren'));
    const pairs: [string, string][] = [];
    for (let i = 0; i + 1 < parts.length; i += 2) pairs.push([parts[i]!, parts[i + 1]!]);
    return pairs;
  };
  const names: string[] = [];
  let level = children('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root');
  for (let d = 0; d <= depth && level.length; d++) {
    const next: [string, string][] = [];
    for (const [name, path] of level) {
      try {
        const [text] = quoted(
          at(name, path, 'org.freedesktop.DBus.Properties.Get', 'org.a11y.atspi.Accessible', 'Name'),
        );
        if (text) names.push(text);
        next.push(...children(name, path));
      } catch {
        // gone meanwhile (a web process that died), or not an accessible after all
      }
    }
    level = next;
  }
  return names;
}
