// Saving a GIF through the host: only completion or failure matters to the user.
import { hostCommands, type HostTransport } from '../../../host/commands';

export const DOWNLOAD_DONE_TOAST = 'GIF已保存到下载目录';
export const DOWNLOAD_FAILED_TOAST = 'GIF下载失败，请稍后再试';

export async function downloadGif(
  url: string,
  filename: string,
  showToast: (text: string) => void,
  transport?: HostTransport,
): Promise<void> {
  try {
    await hostCommands(transport).downloadHttpsFile(url, filename);
    showToast(DOWNLOAD_DONE_TOAST);
  } catch {
    showToast(DOWNLOAD_FAILED_TOAST);
  }
}
