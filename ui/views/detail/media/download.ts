// Saving a GIF through the host: only completion or failure matters to the user.
import { invoke as hostInvoke } from '../../../host/invoke';

export const DOWNLOAD_COMMAND = 'download_https_file';
export const DOWNLOAD_DONE_TOAST = 'GIF已保存到下载目录';
export const DOWNLOAD_FAILED_TOAST = 'GIF下载失败，请稍后再试';

export type Invoke = (name: string, args: Record<string, unknown>) => Promise<unknown>;

export async function downloadGif(
  url: string,
  filename: string,
  showToast: (text: string) => void,
  invoke: Invoke = hostInvoke,
): Promise<void> {
  try {
    await invoke(DOWNLOAD_COMMAND, { url, filename });
    showToast(DOWNLOAD_DONE_TOAST);
  } catch {
    showToast(DOWNLOAD_FAILED_TOAST);
  }
}
