// The one spelling under which hexcodes and animation names are compared and put into URLs.

/** Text form, trimmed, lower case, every "-" as "_"; a missing value gives "". */
export function mediaKey(value: unknown): string {
  const text = value === null || value === undefined ? '' : String(value);
  return text.trim().toLowerCase().replaceAll('-', '_');
}
