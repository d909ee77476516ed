// A store as a heavy user has it: 60 recent emoji, 200 favourites, 50 optimizer results.
// Deterministic, so runs compare; the hexcodes are real catalogue entries.

const SMILEYS = 0x1f600; // 1F600–1F64F: 80 faces and gestures
const SYMBOLS = 0x1f300; // 1F300–1F3FA: weather, food, places, sports

const hex = (codePoint) => codePoint.toString(16).toUpperCase();

export function realisticStore() {
  const recentEmojis = Array.from({ length: 60 }, (_, i) => hex(SMILEYS + i));
  const favorites = Array.from({ length: 200 }, (_, i) => hex(SYMBOLS + i));
  const input = '今天和朋友去公园散步，天气很好，我们还吃了冰淇淋，拍了很多照片。';
  const output = '今天和朋友去公园散步🌳，天气很好☀️，我们还吃了冰淇淋🍦，拍了很多照片📸。';
  const optimizerHistory = Array.from({ length: 50 }, (_, i) => ({
    id: `m0${(1_700_000_000_000 + i * 60_000).toString(36)}x${i.toString(36).padStart(4, '0')}`,
    input: `${input}（${i + 1}）`,
    output: `${output}（${i + 1}）`,
    createdAt: 1_700_000_000_000 + i * 60_000,
  }));
  return {
    favorites,
    recentEmojis,
    featureVisibility: { recent: true, favorites: true, optimizer: true },
    optimizerHistory,
    emojiSize: 31,
  };
}
