// The app's web processes, found through /proc: the tests kill them to stand for a crash.
import { readFileSync, readdirSync } from 'node:fs';

/** Process ids of the WebKitWebProcess descendants of `root`. */
export function webProcessesUnder(root: number): number[] {
  const parentOf = new Map<number, number>();
  const nameOf = new Map<number, string>();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      nameOf.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
      parentOf.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
    } catch {
      // ended meanwhile
    }
  }
  const isUnder = (pid: number): boolean => {
    for (let p = parentOf.get(pid); p !== undefined && p > 1; p = parentOf.get(p)) if (p === root) return true;
    return false;
  };
  return [...nameOf].filter(([pid, name]) => name.startsWith('WebKitWebProces') && isUnder(pid)).map(([pid]) => pid);
}

/**
 * Whether web process `pid` has drawn emoji: it maps the colour emoji font (Noto Color Emoji,
 * which scripts/install-deps.sh installs) once the interface draws its first cells. A process
 * killed before that point may not have finished starting, and WebKit aborts the app when a web
 * process dies before it has reported itself.
 */
export function hasDrawnEmoji(pid: number): boolean {
  try {
    return readFileSync(`/proc/${pid}/maps`, 'utf8').includes('NotoColorEmoji');
  } catch {
    return false; // ended meanwhile
  }
}
