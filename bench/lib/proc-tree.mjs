// Resident memory of a process and all its descendants (the host and WebKit's web and network
// processes, which run below it, inside bubblewrap), read from /proc.
import { readdirSync, readFileSync } from 'node:fs';

function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name is in parentheses and may hold spaces; the parent follows the state.
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return -1;
  }
}

export function descendantsAndSelf(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const pid = Number(name);
    const parent = parentOf(pid);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(pid);
  }
  const found = [];
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    found.push(pid);
    stack.push(...(children.get(pid) ?? []));
  }
  return found;
}

function statusKiB(pid, field) {
  try {
    const match = new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

/** Summed VmRSS (KiB) of the tree and the processes counted, by command name. */
export function treeRss(root) {
  const pids = descendantsAndSelf(root);
  let rss = 0;
  const names = [];
  for (const pid of pids) {
    const kib = statusKiB(pid, 'VmRSS');
    if (!kib) continue;
    rss += kib;
    try {
      names.push(readFileSync(`/proc/${pid}/comm`, 'utf8').trim());
    } catch {
      /* gone meanwhile */
    }
  }
  return { rss, names };
}

/** Samples the tree's summed RSS every `everyMs` until stopped; keeps the peak. */
export function startSampler(getRoot, everyMs = 50) {
  let peak = 0;
  let last = { rss: 0, names: [] };
  const timer = setInterval(() => {
    const root = getRoot();
    if (!root) return;
    last = treeRss(root);
    peak = Math.max(peak, last.rss);
  }, everyMs);
  return {
    get peak() {
      return peak;
    },
    now() {
      const root = getRoot();
      if (!root) return last;
      last = treeRss(root);
      peak = Math.max(peak, last.rss);
      return last;
    },
    stop() {
      clearInterval(timer);
    },
  };
}
