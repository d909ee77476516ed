import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { changelogDate, parseReleaseNotes, renderDebianChangelog } from './debian-changelog.mjs';
import { readProjectVersion } from '../version.mjs';

const NOTES = `# Notes

Intro text that is not a release.

## 0.2.0 (2027-01-04)

- A change whose text goes on
  over a second line.
- Another.

## 0.1.0 (2026-12-13)

- First.
`;

describe('release notes', () => {
  it('reads each release with its items, newest first', () => {
    expect(parseReleaseNotes(NOTES)).toEqual([
      { version: '0.2.0', date: '2027-01-04', items: ['A change whose text goes on over a second line.', 'Another.'] },
      { version: '0.1.0', date: '2026-12-13', items: ['First.'] },
    ]);
  });

  it.each([
    ['no release', '# Notes\n', 'no "## <version> (<date>)" heading'],
    ['a heading of another form', '## Unreleased\n- x\n', 'a heading is not'],
    ['a release without items', '## 1.0.0 (2027-01-01)\n', '1.0.0 lists no change'],
    ['an impossible date', '## 1.0.0 (2027-13-45)\n- x\n', 'bad date'],
  ])('fail on %s', (_, text, message) => {
    expect(() => parseReleaseNotes(text)).toThrow(message);
  });

  it("begin with the project's version", () => {
    const notes = readFileSync(resolve(import.meta.dirname, '..', '..', '..', 'NEWS.md'), 'utf8');
    expect(parseReleaseNotes(notes)[0]?.version).toBe(readProjectVersion());
  });
});

describe('Debian changelog', () => {
  it('has an entry per release with wrapped items and the maintainer trailer', () => {
    const releases = parseReleaseNotes(NOTES.replace('Another.', `Another ${'word '.repeat(20).trim()}.`));
    const text = renderDebianChangelog(releases, { packageName: 'glyphery', maintainer: 'Q <q@example>' });
    expect(
      text.startsWith(
        'glyphery (0.2.0) unstable; urgency=medium\n\n  * A change whose text goes on over a second line.\n',
      ),
    ).toBe(true);
    expect(text).toContain(
      '\n -- Q <q@example>  Mon, 04 Jan 2027 00:00:00 +0000\n\nglyphery (0.1.0) unstable; urgency=medium\n',
    );
    expect(text.endsWith('  * First.\n\n -- Q <q@example>  Sun, 13 Dec 2026 00:00:00 +0000\n')).toBe(true);
    const lines = text.split('\n');
    expect(Math.max(...lines.map((line) => line.length))).toBeLessThanOrEqual(80);
    expect(lines.filter((line) => line.startsWith('    word')).length).toBeGreaterThan(0);
  });

  it('dates in the RFC 5322 form with the right weekday', () => {
    expect(changelogDate('2026-02-28')).toBe('Sat, 28 Feb 2026 00:00:00 +0000');
  });
});
