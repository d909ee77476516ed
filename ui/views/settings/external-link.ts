// Opening an address in the user's browser: the host's command first, the web view second.
import { hostCommands, type HostTransport } from '../../host/commands';
import { invoke } from '../../host/invoke';

export interface ExternalLinkDeps {
  invoke: HostTransport;
  openWindow: ((url: string, target: string, features: string) => unknown) | undefined;
}

const defaultDeps = (): ExternalLinkDeps => ({
  invoke,
  openWindow: typeof window !== 'undefined' && typeof window.open === 'function' ? window.open.bind(window) : undefined,
});

export function isWebAddress(url: string): boolean {
  return /^https?:\/\//i.test(url);
}

/**
 * Yields whether the address was handed on. A context opened with "noopener" gives no handle
 * back (window.open yields null even when it opened), so only a missing or throwing
 * window.open counts as a failure of the fallback.
 */
export async function openExternalLink(url: string, deps: ExternalLinkDeps = defaultDeps()): Promise<boolean> {
  try {
    await hostCommands(deps.invoke).openExternalUrl(url);
    return true;
  } catch {
    // The host could not open it; let the web view try.
  }
  // The address comes from a remote service: the web view gets web addresses only, never a
  // "javascript:" or other scheme the host refused.
  if (!deps.openWindow || !isWebAddress(url)) return false;
  try {
    deps.openWindow(url, '_blank', 'noopener,noreferrer');
    return true;
  } catch {
    return false;
  }
}
