// Another copy of the app may share the store's file. Leaving the window writes what still waits
// for its pause, so that the other copy finds it; coming back reads the file again, so that this
// window shows what the other copy wrote meanwhile. The first focus after start reads nothing:
// nothing has been left yet.
import type { ViewStorage } from './storage-port';

export function syncStorageWithWindowFocus(
  target: Pick<Window, 'addEventListener' | 'removeEventListener'>,
  storage: Pick<ViewStorage, 'flushPendingChanges' | 'refreshFromStore'>,
): () => void {
  let left = false;
  // Only the window's own focus changes: focus events of elements do not bubble to it.
  const onBlur = (event: Event) => {
    if (event.target !== target) return;
    left = true;
    void storage.flushPendingChanges();
  };
  const onFocus = (event: Event) => {
    if (event.target !== target || !left) return;
    void storage.refreshFromStore();
  };
  target.addEventListener('blur', onBlur);
  target.addEventListener('focus', onFocus);
  return () => {
    target.removeEventListener('blur', onBlur);
    target.removeEventListener('focus', onFocus);
  };
}
