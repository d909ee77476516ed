// @vitest-environment happy-dom
import { render } from 'preact';
import { afterEach, describe, expect, it } from 'vitest';
import { record } from '../../testing/catalogue-fixture';
import { DRAWN_WHOLE_UP_TO, EmojiGrid } from './EmojiGrid';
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
