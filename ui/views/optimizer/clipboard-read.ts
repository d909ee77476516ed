// Reading text from the clipboard: the host's clipboard first, the web view's own as the fallback.
import { hostCommands } from '../../host/commands';

export interface ClipboardReaders {
  host(): Promise<unknown>;
  web(): Promise<string>;
}

export const defaultClipboardReaders: ClipboardReaders = {
  host: () => hostCommands().clipboardReadText(),
  web: () => {
    if (typeof navigator === 'undefined' || !navigator.clipboard?.readText) {
      return Promise.reject(new Error('web clipboard unavailable'));
    }
    return navigator.clipboard.readText();
  },
};

/** Yields the clipboard's text, or empty text when neither reader can give one. */
export async function readClipboardText(readers: ClipboardReaders = defaultClipboardReaders): Promise<string> {
  try {
    const text = await readers.host();
    if (typeof text === 'string') return text;
  } catch {
    // No host (plain browser) or a refusal: the web clipboard may still answer.
  }
  try {
    const text = await readers.web();
    return typeof text === 'string' ? text : '';
  } catch {
    return '';
  }
}
