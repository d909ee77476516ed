// Where the remote images live and what a saved GIF is called.
import { mediaKey } from '../../../animated-emoji/media-key';

export interface PreviewVendor {
  key: string;
  label: string;
}

export const PREVIEW_VENDORS: readonly PreviewVendor[] = [
  { key: 'apple', label: 'Apple' },
  { key: 'google', label: 'Google' },
  { key: 'x', label: 'X' },
  { key: 'facebook', label: 'Facebook' },
  { key: 'microsoft', label: 'Microsoft' },
  { key: 'samsung', label: 'Samsung' },
  { key: 'whatsapp', label: 'WhatsApp' },
];

export interface GifResource {
  key: string;
  label: string;
  source: string;
  /** An image-processing instruction of the GIF image host, passed on unchanged. */
  query: string;
}

export const GIF_RESOURCES: readonly GifResource[] = [
  { key: 'android', label: '安卓GIF', source: 'noto', query: 'imageMogr2/thumbnail/160x/format/gif' },
  { key: 'apple', label: '苹果GIF', source: 'apple', query: 'imageMogr2/format/gif' },
];

export const ANIMATED_GIF_SUFFIX = 'dynamic';

export function previewImageUrl(host: string, vendorKey: string, hexcode: string): string {
  return `${host}/emoji-images/${vendorKey}/${hexcode.toLowerCase()}.webp`;
}

export function animatedGifUrl(host: string, codepoint: string): string {
  return `${host}/s/e/notoemoji/latest/${mediaKey(codepoint)}/512.gif`;
}

export function gifResourceUrl(host: string, resource: GifResource, hexcode: string): string {
  return `${host}/images/emoji/${resource.source}/${hexcode.toLowerCase()}.png?${resource.query}`;
}

/** The code keeps its own separators: "-" in a hexcode, "_" in an animation name. */
export function downloadFileName(code: string, suffix: string): string {
  return `emoji-${code.toLowerCase()}-${suffix}.gif`;
}
