// Element positions that the scroll test, the rail jump and the lazy rendering measure.

/**
 * Distance from the page's top in the page layout; scrolling of any container leaves it unchanged.
 * An offset is measured from inside its offset parent's border (a contained panel is one), so
 * each parent's top border is added.
 */
export function pageOffsetTop(element: HTMLElement): number {
  let top = 0;
  let current: HTMLElement | null = element;
  while (current) {
    top += current.offsetTop;
    current = current.offsetParent as HTMLElement | null;
    if (current) top += current.clientTop;
  }
  return top;
}

/**
 * The scroll test's choice: the last category, in table order, whose section starts at most
 * 72 px below the list's scroll offset (tops measured from the page, so the list's own position
 * on the page delays the switch). Categories without a section are skipped.
 */
export function pickActiveCategory(
  keys: readonly string[],
  sectionTop: (key: string) => number | undefined,
  scrollOffset: number,
  currentActiveId: string,
): string {
  let candidate = currentActiveId;
  for (const key of keys) {
    const top = sectionTop(key);
    if (top !== undefined && top <= scrollOffset + 72) candidate = key;
  }
  return candidate;
}

/** Where a scroll towards `top` stops: the list cannot scroll past its end. */
export function scrollStopFor(list: Pick<HTMLElement, 'scrollHeight' | 'clientHeight'>, top: number): number {
  const end = list.scrollHeight - list.clientHeight;
  return Number.isFinite(end) ? Math.min(top, Math.max(end, 0)) : top;
}

export const LAZY_MARGIN_ABOVE = 700;
export const LAZY_MARGIN_BELOW = 900;

export interface VerticalSpan {
  top: number;
  bottom: number;
}

/**
 * Sections overlapping the list's visible band widened by 700 px above and 900 px below (or by
 * the margins given: none for what is in view).
 */
export function sectionsInLazyBand(
  list: VerticalSpan,
  sections: Iterable<[string, VerticalSpan]>,
  marginAbove = LAZY_MARGIN_ABOVE,
  marginBelow = LAZY_MARGIN_BELOW,
): string[] {
  const bandTop = list.top - marginAbove;
  const bandBottom = list.bottom + marginBelow;
  const keys: string[] = [];
  for (const [key, rect] of sections) {
    if (rect.bottom >= bandTop && rect.top <= bandBottom) keys.push(key);
  }
  return keys;
}
