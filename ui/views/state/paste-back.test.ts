import { describe, expect, it } from 'vitest';
import { copyAndPasteBack, type PasteBackPort } from './paste-back';

function port(options: { clipboard?: string | Error; copyOk?: boolean; pasted?: boolean | Error }) {
  const calls: string[] = [];
  const fake: PasteBackPort = {
    readClipboard: async () => {
      calls.push('read');
      if (options.clipboard instanceof Error) throw options.clipboard;
      return options.clipboard ?? '';
    },
    writeClipboard: async (text) => {
      calls.push(`write ${text}`);
      return options.copyOk ?? true;
    },
    pasteToPreviousWindow: async () => {
      calls.push('paste');
      if (options.pasted instanceof Error) throw options.pasted;
      return options.pasted ?? true;
    },
  };
  return { fake, calls };
}

describe('copy and paste into the previous window', () => {
  it.each([
    [
      'restores the earlier text after the paste',
      { clipboard: 'earlier' },
      true,
      ['read', 'write 😀', 'paste', 'write earlier'],
    ],
    ['leaves the emoji without the restore setting', { clipboard: 'earlier' }, false, ['write 😀', 'paste']],
    ['leaves the emoji when there was no text', { clipboard: '' }, true, ['read', 'write 😀', 'paste']],
    [
      'leaves the emoji when the clipboard could not be read',
      { clipboard: new Error('x') },
      true,
      ['read', 'write 😀', 'paste'],
    ],
    [
      'restores nothing when the paste was not made',
      { clipboard: 'earlier', pasted: false },
      true,
      ['read', 'write 😀', 'paste'],
    ],
    ['pastes nothing when the copy failed', { clipboard: 'earlier', copyOk: false }, true, ['read', 'write 😀']],
  ])('%s', async (_, options, restore, expected) => {
    const { fake, calls } = port(options);
    await copyAndPasteBack('😀', fake, restore);
    expect(calls).toEqual(expected);
  });

  it('reports a paste that failed as a plain copy, without rejecting', async () => {
    const { fake } = port({ pasted: new Error('no_previous_window') });
    await expect(copyAndPasteBack('😀', fake, false)).resolves.toEqual({ copied: true, pasted: false });
  });
});
