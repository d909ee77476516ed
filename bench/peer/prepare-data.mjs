// The peer's data file: emojibase's Chinese dataset in the shape emoji-picker-element reads (the
// shape of its emoji-picker-element-data package): `annotation` for emojibase's `label`, CLDR
// shortcodes, one emoticon, skins cut to tone, emoji and version, entries without a group (components) left out.
// node bench/peer/prepare-data.mjs <emojibase-data/zh folder> <output file>
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const [source, output] = process.argv.slice(2);
const data = JSON.parse(readFileSync(join(source, 'data.json'), 'utf8'));
const shortcodes = JSON.parse(readFileSync(join(source, 'shortcodes', 'cldr.json'), 'utf8'));

const picker = data
  .filter((entry) => entry.group !== undefined)
  .map((entry) => {
    const codes = shortcodes[entry.hexcode];
    return {
      annotation: entry.label,
      emoji: entry.emoji,
      group: entry.group,
      order: entry.order,
      version: entry.version,
      // The picker takes one emoticon; emojibase lists several for a few.
      ...(entry.emoticon ? { emoticon: [entry.emoticon].flat()[0] } : {}),
      ...(codes ? { shortcodes: Array.isArray(codes) ? codes : [codes] } : {}),
      ...(entry.tags ? { tags: entry.tags } : {}),
      ...(entry.skins ? { skins: entry.skins.map(({ tone, emoji, version }) => ({ tone, emoji, version })) } : {}),
    };
  });
writeFileSync(output, JSON.stringify(picker));
