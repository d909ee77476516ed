import { describe, expect, it } from 'vitest';
import { readClipboardText, type ClipboardReaders } from './clipboard-read';

const fails = (): Promise<never> => Promise.reject(new Error('refused'));

describe('readClipboardText', () => {
  it.each<[string, ClipboardReaders, string]>([
    ['the host answers', { host: async () => ' host text ', web: async () => 'web text' }, ' host text '],
    ['the host fails', { host: fails, web: async () => 'web text' }, 'web text'],
    ['the host answers with no text', { host: async () => null, web: async () => 'web text' }, 'web text'],
    ['both fail', { host: fails, web: fails }, ''],
  ])('when %s yields %j', async (_, readers, expected) => {
    expect(await readClipboardText(readers)).toBe(expected);
  });

  it('does not ask the web clipboard when the host answered, even with empty text', async () => {
    let webReads = 0;
    const text = await readClipboardText({
      host: async () => '',
      web: async () => {
        webReads += 1;
        return 'web';
      },
    });
    expect([text, webReads]).toEqual(['', 0]);
  });
});
