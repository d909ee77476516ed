// An emoji grid's columns as laid out, read the same way by the keyboard focus and the windowed grid.

export interface GridColumns {
  /** Widths of the grid's column tracks in px; empty before the grid is laid out. */
  widths: number[];
  /** The gap between rows, in px. */
  gap: number;
}

export function readGridColumns(grid: HTMLElement): GridColumns {
  const style = getComputedStyle(grid);
  const widths = style.gridTemplateColumns
    .split(/\s+/)
    .filter((track) => track.endsWith('px'))
    .map((track) => Number.parseFloat(track));
  return { widths, gap: Number.parseFloat(style.rowGap) || 0 };
}
