import { describe, expect, it } from 'vitest';
import { findAnimatedMatch, validateAnimatedData } from '../../../animated-emoji/animated-data';
import {
  ANIMATED_GIF_SUFFIX,
  GIF_RESOURCES,
  animatedGifUrl,
  downloadFileName,
  gifResourceUrl,
  previewImageUrl,
} from './media-urls';

describe('URL templates and download names', () => {
  const preview = 'https://preview.test';
  const animated = 'https://animated.test';
  const gif = 'https://gif.test';
  const [android, apple] = GIF_RESOURCES;

  it('builds the URLs and names for 😀', () => {
    expect(previewImageUrl(preview, 'apple', '1F600')).toBe('https://preview.test/emoji-images/apple/1f600.webp');
    expect(animatedGifUrl(animated, '1f600')).toBe('https://animated.test/s/e/notoemoji/latest/1f600/512.gif');
    expect(downloadFileName('1f600', ANIMATED_GIF_SUFFIX)).toBe('emoji-1f600-dynamic.gif');
    expect(gifResourceUrl(gif, android!, '1F600')).toBe(
      'https://gif.test/images/emoji/noto/1f600.png?imageMogr2/thumbnail/160x/format/gif',
    );
    expect(downloadFileName('1F600', android!.key)).toBe('emoji-1f600-android.gif');
    expect(gifResourceUrl(gif, apple!, '1F600')).toBe(
      'https://gif.test/images/emoji/apple/1f600.png?imageMogr2/format/gif',
    );
  });

  it('uses the animation name of ⚠️ (26a0_fe0f) in the URL and the file name', () => {
    const match = findAnimatedMatch(
      validateAnimatedData({ symbols: [{ codepoint: '26a0_fe0f', hexcode: '26A0' }] }),
      '26A0',
    )!;
    expect(animatedGifUrl(animated, match.codepoint)).toBe(
      'https://animated.test/s/e/notoemoji/latest/26a0_fe0f/512.gif',
    );
    expect(downloadFileName(match.codepoint, ANIMATED_GIF_SUFFIX)).toBe('emoji-26a0_fe0f-dynamic.gif');
  });

  it('keeps the "-" of a skin variant hexcode (👋🏻) in resource names and paths', () => {
    expect(GIF_RESOURCES.map((resource) => downloadFileName('1F44B-1F3FB', resource.key))).toEqual([
      'emoji-1f44b-1f3fb-android.gif',
      'emoji-1f44b-1f3fb-apple.gif',
    ]);
    expect(previewImageUrl(preview, 'samsung', '1F44B-1F3FB')).toBe(
      'https://preview.test/emoji-images/samsung/1f44b-1f3fb.webp',
    );
  });
});
