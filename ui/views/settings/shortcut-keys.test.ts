import { describe, expect, it } from 'vitest';
import { shortcutFromKeyPress } from './shortcut-keys';

const press = (code: string, mods: Partial<Record<'ctrlKey' | 'shiftKey' | 'altKey' | 'metaKey', boolean>> = {}) =>
  shortcutFromKeyPress({ code, ctrlKey: false, shiftKey: false, altKey: false, metaKey: false, ...mods });

describe('recording the summon shortcut', () => {
  it.each([
    ['Super+Alt+E', press('KeyE', { metaKey: true, altKey: true })],
    ['Ctrl+Shift+Space', press('Space', { ctrlKey: true, shiftKey: true })],
    ['Super+Ctrl+Alt+Shift+1', press('Digit1', { ctrlKey: true, shiftKey: true, altKey: true, metaKey: true })],
    ['Super+Period', press('Period', { metaKey: true })],
    ['Alt+F12', press('F12', { altKey: true })],
  ])('names %s', (expected, got) => {
    expect(got).toBe(expected);
  });

  it.each([
    ['a modifier on its own', press('AltLeft', { altKey: true })],
    ['a key without Ctrl, Alt or Super', press('KeyE')],
    ['a shifted key', press('KeyE', { shiftKey: true })],
    ['a key it has no name for', press('NumpadEnter', { ctrlKey: true })],
  ])('refuses %s', (_, got) => {
    expect(got).toBeNull();
  });
});
