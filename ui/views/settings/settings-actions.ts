// The settings page's operations on the top-level view state: size, tab toggles, update check.
import type { FeatureFlag } from '../../storage';
import type { Preferences } from '../../storage/values';
import { hostCommands } from '../../host/commands';
import type { UpdateInfo, ViewRefs, ViewStore } from '../state/view-state';
import type { ViewStorage } from '../state/storage-port';
import { openExternalLink } from './external-link';
import { serviceRequest, type ServiceRequest } from './service-client';
import {
  CURRENT_VERSION,
  downloadUrl,
  failureText,
  foundUpdateStatus,
  sliderEmojiSize,
  STATUS_NO_DOWNLOAD_URL,
  STATUS_OPEN_FAILED,
  updateCheckPath,
} from './settings-model';

export const MISSING_DATA = 'missing_data';

/** The settings the host reads from the store itself. */
const HOST_SETTINGS = new Set<keyof Preferences>(['keepRunning', 'summonShortcut', 'pasteBack', 'restoreClipboard']);

export interface SettingsActions {
  /** Every slider movement: the view changes at once, the store 450 ms after the last one. */
  setEmojiSize(value: number): void;
  /** Slider released or left: a waiting size is written now. */
  flushEmojiSize(): void;
  setFeatureVisible(flag: FeatureFlag, state: boolean): void;
  setPinyinSearch(on: boolean): void;
  /**
   * Shows and writes a setting; once one the host acts on is written, the host takes it up (the
   * shortcut is taken again) and the page learns whether the desktop gave the shortcut.
   */
  setPreference<K extends keyof Preferences>(field: K, value: Preferences[K]): Promise<void>;
  /** Ends the program (the page's pending writes are flushed first, as on a close). */
  quitApplication(): void;
  checkForUpdate(): Promise<void>;
  openUpdateDownload(): Promise<void>;
}

export interface SettingsActionDeps {
  store: ViewStore;
  refs: Pick<ViewRefs, 'platform'>;
  storage: Pick<
    ViewStorage,
    'scheduleEmojiSizeSave' | 'flushEmojiSizeSave' | 'setFeatureVisible' | 'setPinyinSearch' | 'setPreference'
  >;
  request?: ServiceRequest;
  desktop?: Pick<ReturnType<typeof hostCommands>, 'applyDesktopSettings' | 'quitApplication'>;
  openLink?: (url: string) => Promise<boolean>;
}

function asUpdateInfo(data: unknown): UpdateInfo {
  if (typeof data !== 'object' || data === null || Array.isArray(data)) throw new Error(MISSING_DATA);
  return data as UpdateInfo;
}

export function createSettingsActions(deps: SettingsActionDeps): SettingsActions {
  const { store, refs, storage } = deps;
  const request = deps.request ?? serviceRequest;
  const openLink = deps.openLink ?? ((url: string) => openExternalLink(url));
  const desktop = deps.desktop ?? hostCommands();

  return {
    setEmojiSize(value) {
      const size = sliderEmojiSize(value);
      if (size === null) return;
      store.set({ emojiSize: size });
      storage.scheduleEmojiSizeSave(size);
    },

    flushEmojiSize() {
      storage.flushEmojiSizeSave();
    },

    setFeatureVisible(flag, state) {
      // The storage layer publishes the new record into the view state at once.
      storage.setFeatureVisible(flag, state);
    },

    setPinyinSearch(on) {
      // Published into the view state at once, like a tab toggle.
      storage.setPinyinSearch(on);
    },

    async setPreference(field, value) {
      try {
        await storage.setPreference(field, value);
        if (!HOST_SETTINGS.has(field)) return;
        const { shortcutTaken } = await desktop.applyDesktopSettings();
        store.set({ shortcutTaken });
      } catch {
        // Shown as set; a store that cannot be written keeps it for this run only.
      }
    },

    quitApplication() {
      desktop.quitApplication().catch(() => {});
    },

    async checkForUpdate() {
      if (store.get().updateChecking) return;
      store.set({ updateChecking: true, updateStatus: '' });
      try {
        const info = asUpdateInfo(await request(updateCheckPath(CURRENT_VERSION, refs.platform)));
        store.set({ updateInfo: info, updateStatus: foundUpdateStatus(info), updateChecking: false });
      } catch (error) {
        // A failed check keeps the last successful answer.
        store.set({ updateStatus: failureText(error), updateChecking: false });
      }
    },

    async openUpdateDownload() {
      const url = downloadUrl(store.get().updateInfo).trim();
      if (url === '') {
        store.set({ updateStatus: STATUS_NO_DOWNLOAD_URL });
        return;
      }
      if (!(await openLink(url))) store.set({ updateStatus: STATUS_OPEN_FAILED });
    },
  };
}
