import { describe, expect, it } from 'vitest';
import { gridMetrics, placeholderHeight, placeholderWidth } from './metrics';

describe('placeholderHeight', () => {
  it.each([
    // records, width, columns, cell, rows, height
    [100, 800, 10, 67.8, 10, 768],
    [100, 600, 9, 56, 12, 760],
    [100, 640, 10, 53.6, 10, 608],
    [100, 641, 8, 67.375, 13, 995.875],
    [1, 520, 8, 54, 1, 80],
  ])('%i records at width %i', (count, width, columns, cell, rows, height) => {
    const metrics = gridMetrics(count, width);
    expect(metrics.columns).toBe(columns);
    expect(metrics.cell).toBeCloseTo(cell, 9);
    expect(metrics.rows).toBe(rows);
    expect(metrics.height).toBeCloseTo(height, 9);
  });

  it('never goes below 240 px of room or one column', () => {
    // 100 px wide: room clamps to 240 px, narrow metrics give 4 columns of 54 px.
    expect(gridMetrics(8, 100)).toMatchObject({ columns: 4, cell: 54, rows: 2, height: 116 });
    expect(gridMetrics(0, 800).height).toBe(80);
  });

  it('takes the tracked width, else the list element, else 520', () => {
    expect(placeholderWidth(700, 900)).toBe(700);
    expect(placeholderWidth(0, 900)).toBe(900);
    expect(placeholderWidth(0, 0)).toBe(520);
    expect(placeholderWidth(0, null)).toBe(520);
    expect(placeholderHeight(100, 0, 800)).toBeCloseTo(768, 9);
  });
});
