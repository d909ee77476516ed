// The one reader of the build-time endpoints file, shared by the interface build and tests.
import { readFileSync } from 'node:fs';
import { resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const repoRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const KEYS = ['updateServiceBaseUrl', 'optimizerWebhookUrl', 'previewHost', 'animatedEmojiHost', 'gifImageHost'];

export function endpointsPath() {
  return process.env.GLYPHERY_ENDPOINTS
    ? resolve(process.env.GLYPHERY_ENDPOINTS)
    : resolve(repoRoot, 'config', 'endpoints.json');
}

export function readEndpoints(path = endpointsPath()) {
  const parsed = JSON.parse(readFileSync(path, 'utf8'));
  for (const key of KEYS) {
    if (typeof parsed[key] !== 'string' || !/^https?:\/\//.test(parsed[key])) {
      throw new Error(`${path}: "${key}" must be an http(s) address`);
    }
  }
  return Object.fromEntries(KEYS.map((k) => [k, parsed[k].replace(/\/+$/, '')]));
}
