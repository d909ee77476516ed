// Query and search-text normalisation shared by the record builders and the search.

// The white space of search input, Chinese ideographic space included; U+200D and U+FE0F are not in it.
const WHITE_SPACE = '\\t-\\r \\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000\\uFEFF';
const IGNORED_CHARACTERS = new RegExp(`[${WHITE_SPACE}:_-]`, 'g');
const EDGE_WHITE_SPACE = new RegExp(`^[${WHITE_SPACE}]+|[${WHITE_SPACE}]+$`, 'g');

/** Locale-independent lower case with white space, ":", "_" and "-" removed. */
export function normalizeSearchText(text: string): string {
  return text.toLowerCase().replace(IGNORED_CHARACTERS, '');
}

/** The text with white space removed from both ends. */
export function trimWhiteSpace(text: string): string {
  return text.replace(EDGE_WHITE_SPACE, '');
}
