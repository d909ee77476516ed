// The summon shortcut as the settings page records it from a key press: "Super+Ctrl+Alt+Shift+Key",
// modifiers in that order (any they hold), the key named after its position on a US layout (event.code), so the
// same text means the same keys whatever layout is active. The host reads the same text.

type KeyPress = Pick<KeyboardEvent, 'code' | 'ctrlKey' | 'shiftKey' | 'altKey' | 'metaKey'>;

const NAMED_KEYS: Record<string, string> = {
  Space: 'Space',
  Period: 'Period',
  Comma: 'Comma',
  Semicolon: 'Semicolon',
  Slash: 'Slash',
  Backslash: 'Backslash',
  Quote: 'Apostrophe',
  Backquote: 'Grave',
  Minus: 'Minus',
  Equal: 'Equal',
  BracketLeft: 'BracketLeft',
  BracketRight: 'BracketRight',
};

function keyName(code: string): string | null {
  const letter = /^Key([A-Z])$/.exec(code);
  if (letter) return letter[1]!;
  const digit = /^Digit([0-9])$/.exec(code);
  if (digit) return digit[1]!;
  if (/^F([1-9]|1[0-2])$/.test(code)) return code;
  return NAMED_KEYS[code] ?? null;
}

/**
 * The shortcut a key press makes; null while only modifiers are held, for a key without a name
 * here, and without Ctrl, Alt or Super (a plain or shifted key would type into every window).
 */
export function shortcutFromKeyPress(event: KeyPress): string | null {
  const key = keyName(event.code);
  if (key === null || !(event.ctrlKey || event.altKey || event.metaKey)) return null;
  const parts = [
    event.metaKey && 'Super',
    event.ctrlKey && 'Ctrl',
    event.altKey && 'Alt',
    event.shiftKey && 'Shift',
    key,
  ].filter((part): part is string => typeof part === 'string');
  return parts.join('+');
}
