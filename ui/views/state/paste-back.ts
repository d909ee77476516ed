// Taking an emoji with "复制后粘贴到原窗口" on: copy it, let the host paste it into the window the
// summon came from, and with "粘贴后恢复剪贴板" put the clipboard's earlier text back afterwards.
import { hostCommands } from '../../host/commands';

export interface PasteBackPort {
  readClipboard(): Promise<string>;
  writeClipboard(text: string): Promise<boolean>;
  /** True once the paste keys were sent and the other window has read the clipboard. */
  pasteToPreviousWindow(): Promise<boolean>;
}

export interface PasteBackResult {
  copied: boolean;
  pasted: boolean;
}

/**
 * Never rejects. The earlier text is put back only after a paste that happened, and only when
 * there was text: an empty or unreadable clipboard keeps the emoji.
 */
export async function copyAndPasteBack(text: string, port: PasteBackPort, restore: boolean): Promise<PasteBackResult> {
  const earlier = restore ? await port.readClipboard().catch(() => '') : '';
  const copied = await port.writeClipboard(text).catch(() => false);
  if (!copied) return { copied, pasted: false };
  const pasted = await port.pasteToPreviousWindow().catch(() => false);
  if (pasted && earlier !== '' && earlier !== text) await port.writeClipboard(earlier).catch(() => false);
  return { copied, pasted };
}

export function hostPasteBackPort(writeClipboard: (text: string) => Promise<boolean>): PasteBackPort {
  const host = hostCommands();
  return {
    readClipboard: () => host.clipboardReadText(),
    writeClipboard,
    pasteToPreviousWindow: () => host.pasteToPreviousWindow(),
  };
}
