import { expect, it } from 'vitest';
import { grinning, wave } from '../testing/catalogue-fixture';
import { displayName } from './display-name';

it('the display name prefers the Chinese name', () => {
  expect(displayName(grinning)).toBe('嘿嘿');
  expect(displayName(wave)).toBe('waving hand');
});
