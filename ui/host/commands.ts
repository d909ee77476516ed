// The host's commands: every name the host answers to, with its named arguments and the value it
// completes with. This module is the one place that spells a command's name; callers go through
// `hostCommands`, which sends over the channel of ./invoke unless a test hands in a transport.
//
// A reply crosses from the native host unchecked, so a caller that depends on its shape (the store
// handle, the `[value, exists]` pair) still checks it.

import { invoke, type HostArgs } from './invoke';

/** The number the host names an opened store by. */
export type StoreHandle = number;

type StoreKeyArgs = { rid: StoreHandle; key: string };

export interface HostCommandTable {
  /** Writes plain text to the system clipboard. */
  clipboard_write_text: { args: { text: string }; result: null };
  /** The system clipboard's plain text. */
  clipboard_read_text: { args: Record<string, never>; result: string };
  /** Opens the store kept in the named file (once per file and run) and names its handle. */
  store_load: { args: { path: string }; result: StoreHandle };
  /** The handle of a store already opened from the named file, or null. */
  store_get_store: { args: { path: string }; result: StoreHandle | null };
  store_set: { args: StoreKeyArgs & { value: unknown }; result: null };
  /** The value (null when absent) and whether the key exists. */
  store_get: { args: StoreKeyArgs; result: [value: unknown, exists: boolean] };
  store_has: { args: StoreKeyArgs; result: boolean };
  /** Whether there was a value to delete. */
  store_delete: { args: StoreKeyArgs; result: boolean };
  store_clear: { args: { rid: StoreHandle }; result: null };
  store_reset: { args: { rid: StoreHandle }; result: null };
  store_keys: { args: { rid: StoreHandle }; result: string[] };
  store_values: { args: { rid: StoreHandle }; result: unknown[] };
  store_entries: { args: { rid: StoreHandle }; result: [key: string, value: unknown][] };
  store_length: { args: { rid: StoreHandle }; result: number };
  /** Reads the store's file again; values set and not yet saved stay as set. */
  store_reload: { args: { rid: StoreHandle }; result: null };
  /** Writes the whole store to its file. */
  store_save: { args: { rid: StoreHandle }; result: null };
  /** Hands a web address to the user's browser; completes once that has started. */
  open_external_url: { args: { url: string }; result: null };
  /** Saves a file of the permitted image hosts into the Downloads folder; yields its full path. */
  download_https_file: { args: { url: string; filename: string }; result: string };
  /** The answer to the host's close request: what waited for its debounce has been sent. */
  page_flushed: { args: Record<string, never>; result: null };
  /** Hides the window when keepRunning is on (and later starts can reach it); whether it did. */
  hide_window: { args: Record<string, never>; result: boolean };
  /** Ends the program, after the same flush as a close. */
  quit_application: { args: Record<string, never>; result: null };
  /** What the desktop offers: a global summon shortcut, pasting into the previous window. */
  desktop_features: {
    args: Record<string, never>;
    result: { keepRunning: boolean; globalShortcut: boolean; pasteBack: boolean };
  };
  /** The host reads its settings from the store again (after they were written) and takes the shortcut. */
  apply_desktop_settings: { args: Record<string, never>; result: { shortcutTaken: boolean } };
  /**
   * Hides the window, focuses the window the summon came from and sends it the paste keys; true once
   * the keys were sent and that window read the clipboard (or a short limit passed), false when it
   * could not be done (no previous window, no X11, pasteBack off).
   */
  paste_to_previous_window: { args: Record<string, never>; result: boolean };
}

export type HostCommand = keyof HostCommandTable;
export type HostCommandArgs<C extends HostCommand> = HostCommandTable[C]['args'];
export type HostCommandResult<C extends HostCommand> = HostCommandTable[C]['result'];

/** Carries a command to the host: the channel in the app, a recording fake in tests. */
export type HostTransport = (name: HostCommand, args: HostArgs) => Promise<unknown>;

/** The commands the interface calls, sent through the given transport. */
export function hostCommands(transport: HostTransport = invoke) {
  const send = <C extends HostCommand>(command: C, args: HostCommandArgs<C>) =>
    transport(command, args) as Promise<HostCommandResult<C>>;
  return {
    clipboardWriteText: (text: string) => send('clipboard_write_text', { text }),
    clipboardReadText: () => send('clipboard_read_text', {}),
    storeLoad: (path: string) => send('store_load', { path }),
    storeGet: (rid: StoreHandle, key: string) => send('store_get', { rid, key }),
    storeSet: (rid: StoreHandle, key: string, value: unknown) => send('store_set', { rid, key, value }),
    storeSave: (rid: StoreHandle) => send('store_save', { rid }),
    storeReload: (rid: StoreHandle) => send('store_reload', { rid }),
    openExternalUrl: (url: string) => send('open_external_url', { url }),
    downloadHttpsFile: (url: string, filename: string) => send('download_https_file', { url, filename }),
    pageFlushed: () => send('page_flushed', {}),
    hideWindow: () => send('hide_window', {}),
    quitApplication: () => send('quit_application', {}),
    desktopFeatures: () => send('desktop_features', {}),
    applyDesktopSettings: () => send('apply_desktop_settings', {}),
    pasteToPreviousWindow: () => send('paste_to_previous_window', {}),
  };
}
