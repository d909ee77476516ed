// @vitest-environment happy-dom
import { render } from 'preact';
import { describe, expect, it } from 'vitest';
import { record, wave, waveLight } from '../../testing/catalogue-fixture';
import { cellsMarkup } from './cell-markup';
import { emojiCell } from './EmojiGrid';

// Names a markup string could break: quotes, ampersands, angle brackets, a no-break space.
const records = [
  record('😀', '1F600', 0, '嘿嘿', 'grinning face'),
  record('🧑‍🤝‍🧑', '1F9D1-200D-1F91D-200D-1F9D1', 1, '', 'people "holding" <hands> & more'),
  record('1️⃣', '0031-FE0F-20E3', 7, '按键：1\u00a0&amp;', 'keycap: 1'),
  wave,
];

function vnodeCells(tone: string): string {
  const host = document.createElement('div');
  render(
    records.map((item, index) => emojiCell(item, index + 5, tone)),
    host,
  );
  return host.innerHTML;
}

function markupCells(tone: string): string {
  const host = document.createElement('div');
  host.innerHTML = cellsMarkup(records, 0, records.length, tone).replace(
    /data-index="(\d+)"/g,
    (_, index: string) => `data-index="${Number(index) + 5}"`,
  );
  return host.innerHTML;
}

describe('cells made from markup', () => {
  it.each([
    ['no tone', ''],
    ['a skin tone', '1F3FB'],
  ])('make the same elements as the cell vnodes (%s)', (_, tone) => {
    expect(markupCells(tone)).toBe(vnodeCells(tone));
  });

  it('carry the name and the glyph as text, whatever characters they hold', () => {
    const host = document.createElement('div');
    host.innerHTML = cellsMarkup(records, 1, 4, '1F3FB');
    const cells = [...host.querySelectorAll<HTMLElement>('.emoji-cell')];
    expect(cells.map((cell) => cell.dataset.index)).toEqual(['1', '2', '3']);
    expect(cells[0]!.getAttribute('aria-label')).toBe('people "holding" <hands> & more');
    expect(cells[1]!.title).toBe('按键：1\u00a0&amp;');
    expect(cells[2]!.querySelector('.emoji-symbol')!.textContent).toBe(waveLight.emoji);
    expect(host.querySelectorAll('.emoji-cell > span')).toHaveLength(3);
  });
});
