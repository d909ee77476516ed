// A default skin tone over the catalogue: the variant of a record that carries the tone, and the
// base record a variant belongs to. Tones are the modifier hexcodes 1F3FB to 1F3FF.
import type { Catalogue, EmojiRecord } from './types';

const TONE_MODIFIERS = new Set(['1F3FB', '1F3FC', '1F3FD', '1F3FE', '1F3FF']);

function modifiersOf(hexcode: string): string[] {
  return hexcode.split('-').filter((part) => TONE_MODIFIERS.has(part));
}

/**
 * The variant whose every person carries `tone` (👋 → 👋🏽; 🧑‍🤝‍🧑 → both people 🏽); the record itself
 * without a tone, for an emoji without skin variants and for a variant already chosen.
 */
export function withSkinTone(record: EmojiRecord, tone: string): EmojiRecord {
  if (tone === '' || record.skins.length === 0) return record;
  return (
    record.skins.find((skin) => {
      const modifiers = modifiersOf(skin.hexcode);
      return modifiers.length > 0 && modifiers.every((modifier) => modifier === tone);
    }) ?? record
  );
}

/** The tone a record carries: '' for a base record or one of mixed tones. */
export function toneOf(record: Pick<EmojiRecord, 'hexcode'>): string {
  const modifiers = modifiersOf(record.hexcode);
  return modifiers.length > 0 && modifiers.every((modifier) => modifier === modifiers[0]) ? modifiers[0]! : '';
}

/**
 * The base record of a skin variant (itself for a base record). A variant's hexcode is mostly its
 * base's without the modifiers, or with a variation selector (FE0F) where the modifier stood; the
 * few others (🤝's toned hands are other code points) are looked for among every record.
 */
export function baseRecordOf(
  record: EmojiRecord,
  catalogue: Pick<Catalogue, 'findByHexcode' | 'records'>,
): EmojiRecord | undefined {
  const parts = record.hexcode.split('-');
  if (!parts.some((part) => TONE_MODIFIERS.has(part))) return record;
  const stripped = parts.filter((part) => !TONE_MODIFIERS.has(part));
  const withSelector = parts.map((part) => (TONE_MODIFIERS.has(part) ? 'FE0F' : part));
  for (const candidate of [stripped, withSelector]) {
    const base = catalogue.findByHexcode(candidate.join('-'));
    if (base?.skins.some((skin) => skin.hexcode === record.hexcode)) return base;
  }
  return catalogue.records.find((base) => base.skins.some((skin) => skin.hexcode === record.hexcode));
}
