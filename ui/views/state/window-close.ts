// The recent list and the emoji size wait for a pause before they are written, so the window's
// end must not come inside that pause. The host, asked to close, dispatches CLOSE_REQUEST_EVENT on
// the window and closes once the page answers (or after a short limit): the page writes what is
// pending, then answers. A reload or any other unload of the page writes it on `pagehide`, as far
// as the going page still gets its messages out.
import type { ViewStorage } from './storage-port';

export const CLOSE_REQUEST_EVENT = 'glyphery-close-request';

export function flushStorageBeforeClose(
  target: Pick<Window, 'addEventListener' | 'removeEventListener'>,
  storage: Pick<ViewStorage, 'flushPendingChanges'>,
  answerHost: () => Promise<unknown>,
): () => void {
  const flush = async () => {
    try {
      await storage.flushPendingChanges();
    } catch {
      // Nothing to report at the end: the host closes whatever the write did.
    }
  };
  const onCloseRequest = () => {
    void flush().then(() => answerHost().catch(() => {}));
  };
  const onPageHide = () => void flush();
  target.addEventListener(CLOSE_REQUEST_EVENT, onCloseRequest);
  target.addEventListener('pagehide', onPageHide);
  return () => {
    target.removeEventListener(CLOSE_REQUEST_EVENT, onCloseRequest);
    target.removeEventListener('pagehide', onPageHide);
  };
}
