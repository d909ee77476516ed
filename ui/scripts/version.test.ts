import { describe, expect, it } from 'vitest';
import { parseProjectVersion } from './version.mjs';

describe('parseProjectVersion', () => {
  it.each([
    ['project(glyphery VERSION 0.1.1 LANGUAGES C CXX)', '0.1.1'],
    ['cmake_minimum_required(VERSION 3.25)\nproject(glyphery VERSION 2.10.3)', '2.10.3'],
    ['PROJECT(\n  glyphery\n  LANGUAGES CXX\n  VERSION 1.0.0\n)', '1.0.0'],
  ])('reads the project version of %j', (text, version) => {
    expect(parseProjectVersion(text)).toBe(version);
  });

  it.each([
    ['cmake_minimum_required(VERSION 3.25)\nproject(glyphery LANGUAGES CXX)'],
    ['project(glyphery VERSION 0.1)'],
    [''],
  ])('refuses a text without a three-part project version: %j', (text) => {
    expect(() => parseProjectVersion(text)).toThrow(/project\(\) has no VERSION/);
  });
});
