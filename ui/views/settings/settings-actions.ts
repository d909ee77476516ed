// The settings page's operations on the top-level view state: size, tab toggles, update check.
import type { FeatureFlag } from '../../storage';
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

export interface SettingsActions {
  /** Every slider movement: the view changes at once, the store 450 ms after the last one. */
  setEmojiSize(value: number): void;
  /** Slider released or left: a waiting size is written now. */
  flushEmojiSize(): void;
  setFeatureVisible(flag: FeatureFlag, state: boolean): void;
  setPinyinSearch(on: boolean): void;
  checkForUpdate(): Promise<void>;
  openUpdateDownload(): Promise<void>;
}

export interface SettingsActionDeps {
  store: ViewStore;
  refs: Pick<ViewRefs, 'platform'>;
  storage: Pick<ViewStorage, 'scheduleEmojiSizeSave' | 'flushEmojiSizeSave' | 'setFeatureVisible' | 'setPinyinSearch'>;
  request?: ServiceRequest;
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
