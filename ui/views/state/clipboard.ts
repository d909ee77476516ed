// Writing text to the clipboard: the host's clipboard first, the web view's own as the fallback.
import { hostCommands } from '../../host/commands';

export interface ClipboardWriters {
  host(text: string): Promise<unknown>;
  web(text: string): Promise<void>;
}

export const defaultClipboardWriters: ClipboardWriters = {
  host: (text) => hostCommands().clipboardWriteText(text),
  web: (text) => {
    if (typeof navigator === 'undefined' || !navigator.clipboard?.writeText) {
      return Promise.reject(new Error('web clipboard unavailable'));
    }
    return navigator.clipboard.writeText(text);
  },
};

/** Yields whether either writer succeeded; nothing is reported here. */
export async function copyText(text: string, writers: ClipboardWriters = defaultClipboardWriters): Promise<boolean> {
  try {
    await writers.host(text);
    return true;
  } catch {
    // The host may be missing (plain browser) or refuse; the web clipboard may still work.
  }
  try {
    await writers.web(text);
    return true;
  } catch {
    return false;
  }
}
