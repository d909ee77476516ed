// What the settings page shows, worked out from the view state alone.
import { RemoteLimitError } from '../../remote/limited-fetch';
import { clampEmojiSize } from '../../storage/values';
import type { Platform, UpdateInfo, ViewState } from '../state/view-state';

// Injected by vite.config.ts from the project version in the top CMakeLists.txt.
declare const __GLYPHERY_VERSION__: string;
export const CURRENT_VERSION: string = __GLYPHERY_VERSION__;
export const UPDATE_PATH = '/desktop/app/update';

export const STATUS_UP_TO_DATE = '当前已是最新版本';
export const STATUS_CHECK_FAILED = '检查更新失败';
export const STATUS_NO_DOWNLOAD_URL = '下载地址暂不可用';
export const STATUS_OPEN_FAILED = '无法打开下载地址';

export function updateCheckPath(version: string, platform: Platform): string {
  return `${UPDATE_PATH}?${new URLSearchParams({ version, platform })}`;
}

/** The slider's value as a size: whole pixels within the range; a value that is not a number yields null. */
export function sliderEmojiSize(value: number): number | null {
  if (!Number.isFinite(value)) return null;
  return clampEmojiSize(Math.round(value));
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

// The service may send any shape; these readers are the only place that looks inside it.
export const hasUpdate = (info: UpdateInfo | null): boolean => Boolean(info?.hasUpdate);
export const latestVersion = (info: UpdateInfo | null): string => text(info?.latestVersion);
export const releaseNotes = (info: UpdateInfo | null): string => text(info?.releaseNotes);
export const downloadUrl = (info: UpdateInfo | null): string => text(info?.downloadUrl);

export function foundUpdateStatus(info: UpdateInfo): string {
  return hasUpdate(info) ? `发现新版本 ${latestVersion(info)}`.trimEnd() : STATUS_UP_TO_DATE;
}

/**
 * The text a failed check shows: the failure's own message, else a generic one. A limit that ended
 * the request (no answer in time, an answer too large) has no message of the web view's to show.
 */
export function failureText(error: unknown): string {
  if (error instanceof RemoteLimitError) return STATUS_CHECK_FAILED;
  if (error instanceof Error && error.message !== '') return error.message;
  if (typeof error === 'string' && error !== '') return error;
  return STATUS_CHECK_FAILED;
}

export interface InfoRow {
  label: string;
  value: string;
}

export interface VersionCardView {
  showPill: boolean;
  rows: InfoRow[];
  checkBusy: boolean;
  checkLabel: string;
  showUpdateButton: boolean;
}

export function versionCardView(
  state: Pick<ViewState, 'updateInfo' | 'updateStatus' | 'updateChecking'>,
): VersionCardView {
  const info = state.updateInfo;
  const newer = hasUpdate(info);
  const rows: InfoRow[] = [{ label: '当前版本', value: CURRENT_VERSION }];
  if (newer) rows.push({ label: '最新版本', value: latestVersion(info) });
  if (state.updateStatus !== '') rows.push({ label: '更新状态', value: state.updateStatus });
  const notes = releaseNotes(info);
  if (notes !== '') rows.push({ label: '更新说明', value: notes });
  return {
    showPill: newer,
    rows,
    checkBusy: state.updateChecking,
    checkLabel: state.updateChecking ? '正在检查' : '检查更新',
    showUpdateButton: newer,
  };
}
