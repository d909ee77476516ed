import { describe, expect, it } from 'vitest';
import { pageOffsetTop } from './scroll-geometry';

type Box = { offsetTop: number; clientTop: number; offsetParent: Box | null };
const box = (offsetTop: number, clientTop: number, offsetParent: Box | null): Box => ({
  offsetTop,
  clientTop,
  offsetParent,
});

describe('page offset', () => {
  it('adds the offsets up the chain and the top border of every offset parent', () => {
    const body = box(0, 0, null);
    // A panel with a 1 px border 90 px below the page top is the section's offset parent.
    const panel = box(90, 1, body);
    expect(pageOffsetTop(box(250, 0, panel) as unknown as HTMLElement)).toBe(341);
    expect(pageOffsetTop(box(341, 0, body) as unknown as HTMLElement)).toBe(341);
    expect(pageOffsetTop(body as unknown as HTMLElement)).toBe(0);
  });
});
