// @vitest-environment happy-dom
import { render } from 'preact';
import { afterEach, describe, expect, it } from 'vitest';
import { record, wave, waveLight } from '../../testing/catalogue-fixture';
import { CellRows, DRAWN_WHOLE_UP_TO, EmojiGrid } from './EmojiGrid';
import { createGridFocus } from './focus';

const records = (count: number) =>
  Array.from({ length: count }, (_, i) => record('😀', `1F600-${i}`, 0, '嘿嘿', 'grinning face'));

let list: HTMLElement;
afterEach(() => {
  render(null, list);
  list.remove();
});

/** Cells in the document right after the grid's first render, before the page lays anything out. */
function cellsAfterFirstRender(count: number): number {
  list = document.createElement('div');
  list.className = 'emoji-list';
  document.body.append(list);
  render(
    <EmojiGrid
      records={records(count)}
      onSelect={() => {}}
      gridKey="flat-list"
      label="结果"
      focus={createGridFocus()}
      windowed
    />,
    list,
  );
  return list.querySelectorAll('.emoji-cell').length;
}

describe('a windowed grid', () => {
  it('draws a short result list whole in its first render, without waiting to measure its window', () => {
    expect(cellsAfterFirstRender(5)).toBe(5);
    render(null, list);
    list.remove();
    expect(cellsAfterFirstRender(DRAWN_WHOLE_UP_TO)).toBe(DRAWN_WHOLE_UP_TO);
  });

  it('leaves a longer list to its window, which draws nothing until the layout is measured', () => {
    expect(cellsAfterFirstRender(DRAWN_WHOLE_UP_TO + 1)).toBe(0);
  });
});

describe('a block of rows of a grid drawn in steps', () => {
  const cellsOf = () => [...list.querySelectorAll<HTMLElement>('.emoji-rows > .emoji-cell')];
  const indices = () => cellsOf().map((cell) => Number(cell.dataset.index));
  const cellAt = (index: number) => list.querySelector<HTMLElement>(`[data-index="${index}"]`)!;
  const range = (first: number, end: number) => Array.from({ length: end - first }, (_, i) => first + i);

  function draw(props: { records: ReturnType<typeof records>; first: number; end: number; tone?: string }) {
    render(<CellRows records={props.records} first={props.first} end={props.end} tone={props.tone ?? ''} />, list);
  }

  it('keeps the cells it has, and the focus on one, as it grows or is cut at other columns', () => {
    list = document.createElement('div');
    document.body.append(list);
    const shown = records(40);
    draw({ records: shown, first: 8, end: 16 });
    expect(indices()).toEqual(range(8, 16));
    const focused = cellAt(10);
    focused.tabIndex = 0;
    focused.focus();

    // More rows, then the same rows cut at fewer columns (the block starts earlier and ends sooner).
    draw({ records: shown, first: 8, end: 24 });
    expect(indices()).toEqual(range(8, 24));
    draw({ records: shown, first: 6, end: 12 });
    expect(indices()).toEqual(range(6, 12));
    // The list built again with the same emoji keeps them too.
    draw({ records: [...shown], first: 6, end: 12 });
    expect(cellAt(10)).toBe(focused);
    expect(document.activeElement).toBe(focused);
  });

  it('draws its cells again for other emoji or another skin tone', () => {
    list = document.createElement('div');
    document.body.append(list);
    const waves = Array.from({ length: 8 }, (_, i) => ({ ...wave, hexcode: `${wave.hexcode}-${i}` }));
    draw({ records: records(8), first: 0, end: 8 });
    const before = cellAt(3);
    draw({ records: waves, first: 0, end: 8 });
    expect(cellAt(3)).not.toBe(before);
    expect(cellAt(3).getAttribute('aria-label')).toBe('waving hand');
    draw({ records: waves, first: 0, end: 8, tone: '1F3FB' });
    expect(indices()).toEqual(range(0, 8));
    expect(cellAt(3).getAttribute('aria-label')).toBe(waveLight.labelEn);
  });
});
