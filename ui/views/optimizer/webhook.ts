// The exchange with the optimizer webhook: one GET with the text as the form-encoded "text"
// parameter, answered with a JSON object whose "output" member holds the decorated text.
import { fetchWithinLimits, REMOTE_LIMITS, type RemoteFetch, type RemoteLimits } from '../../remote/limited-fetch';

export type FetchLike = RemoteFetch;

/** The webhook URL with "text" as its only query parameter (UTF-8, percent-encoded, space as "+"). */
export function webhookRequestUrl(webhookUrl: string, text: string): string {
  const url = new URL(webhookUrl);
  url.search = new URLSearchParams({ text }).toString();
  return url.toString();
}

/**
 * The "output" member as trimmed text; empty when it is missing, null, false, zero or empty.
 * Other non-text values are kept readable rather than dropped: numbers and true as written,
 * lists and objects as JSON.
 */
export function outputText(body: unknown): string {
  if (typeof body !== 'object' || body === null || Array.isArray(body)) return '';
  const output = (body as Record<string, unknown>).output;
  if (!output) return '';
  if (typeof output === 'string') return output.trim();
  if (typeof output === 'object') return JSON.stringify(output).trim();
  return String(output).trim();
}

/**
 * Sends the text and yields the decorated result. Fails with "network_<status>" for a status
 * outside 200 to 299, with the parser's error for a body that is not JSON, with "empty_output"
 * when the result is empty, and with a RemoteLimitError when the answer takes too long or is too
 * large. No headers of our own and no retry.
 */
export async function requestOptimization(
  fetchFn: FetchLike,
  webhookUrl: string,
  text: string,
  limits: RemoteLimits = REMOTE_LIMITS,
): Promise<string> {
  const answer = await fetchWithinLimits(fetchFn, webhookRequestUrl(webhookUrl, text), {}, limits);
  if (answer.text === null) throw new Error(`network_${answer.status}`);
  const result = outputText(JSON.parse(answer.text));
  if (result === '') throw new Error('empty_output');
  return result;
}
