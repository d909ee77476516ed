import { expect } from 'vitest';

/** Asserts that a channel script left the page a frozen window.glyphery.invoke it cannot replace. */
export function expectFrozenInvoke(win: { glyphery?: { invoke: unknown } }) {
  expect(typeof win.glyphery?.invoke).toBe('function');
  expect(Object.isFrozen(win.glyphery)).toBe(true);
  const descriptor = Object.getOwnPropertyDescriptor(win, 'glyphery');
  expect(descriptor?.writable).toBe(false);
  expect(descriptor?.configurable).toBe(false);
}
