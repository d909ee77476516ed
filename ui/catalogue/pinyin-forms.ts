// Build-time side of pinyin search: the forms a record can be found by, from its Chinese name
// and tags. Only the build step and tests import this; pinyin-pro stays out of the interface.

import { pinyin } from 'pinyin-pro';
import type { EmojiRecord } from './types';

const CHINESE_RUN = /\p{Script=Han}+/gu;
const SYLLABLE = /^[a-z]+$/;

const capitalised = (syllable: string) => syllable[0]!.toUpperCase() + syllable.slice(1);

/**
 * The toneless pinyin of each run of Chinese characters in the texts, syllables capitalised
 * ("XiaoLian"), repeats dropped. A run is read as a whole, so that a word decides the reading
 * of its polyphones (银行 YinHang, 行人 XingRen); ü is spelt v, as typed on a Latin keyboard.
 */
export function pinyinFormsOf(texts: readonly string[]): string[] {
  const forms: string[] = [];
  for (const text of texts) {
    for (const [run] of text.matchAll(CHINESE_RUN)) {
      const syllables = pinyin(run, { toneType: 'none', type: 'array', v: true });
      const bad = syllables.find((syllable) => !SYLLABLE.test(syllable));
      if (bad !== undefined || syllables.length === 0) {
        throw new Error(`no plain pinyin for ${JSON.stringify(run)}: ${JSON.stringify(syllables)}`);
      }
      const form = syllables.map(capitalised).join('');
      if (!forms.includes(form)) forms.push(form);
    }
  }
  return forms;
}

const syllableCount = (form: string) => form.replace(/[a-z]/g, '').length;

/**
 * The forms without those that can find nothing the others do not: a form inside another (its
 * capital lands on a syllable start there too) matches no query the other misses, and its
 * initials only count when it has two syllables or more and begins the other.
 */
export function withoutRedundantForms(forms: readonly string[]): string[] {
  return forms.filter(
    (form) =>
      !forms.some(
        (other) => other !== form && other.includes(form) && (syllableCount(form) < 2 || other.startsWith(form)),
      ),
  );
}

/** The forms of a base record: from its Chinese name, then its Chinese tags. */
export function recordPinyinForms(record: Pick<EmojiRecord, 'labelZh' | 'tagsZh'>): string[] {
  return withoutRedundantForms(pinyinFormsOf([record.labelZh, ...record.tagsZh]));
}
