// Requests to the remote services (update check, optimizer webhook) with a time limit and a limit
// on the answer's size, so that a hung or misbehaving service can neither keep a button busy for
// ever nor fill the memory of the web view.

export interface RemoteLimits {
  /** From sending the request to the last byte of the answer. */
  timeoutMs: number;
  /** Bytes of the answer's body, counted as they arrive. */
  maxBytes: number;
}

export const REMOTE_LIMITS: RemoteLimits = { timeoutMs: 15_000, maxBytes: 1024 * 1024 };

export const REMOTE_TIMEOUT = 'remote_timeout';
export const RESPONSE_TOO_LARGE = 'response_too_large';

/** A limit ended the request; the message names which one, for the diagnostic log. */
export class RemoteLimitError extends Error {
  constructor(message: typeof REMOTE_TIMEOUT | typeof RESPONSE_TOO_LARGE) {
    super(message);
    this.name = 'RemoteLimitError';
  }
}

export type RemoteFetch = (url: string, init: RequestInit) => Promise<Response>;

export interface LimitedAnswer {
  status: number;
  /** The body as UTF-8 text; null when the status is outside 200 to 299 (the body is not read then). */
  text: string | null;
}

const isSuccess = (status: number): boolean => status >= 200 && status <= 299;

async function readWithin(body: ReadableStream<Uint8Array> | null, maxBytes: number, stop: () => void) {
  if (!body) return '';
  const reader = body.getReader();
  const decoder = new TextDecoder();
  let total = 0;
  let text = '';
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return text + decoder.decode();
    total += value.byteLength;
    if (total > maxBytes) {
      // Stop the transfer now rather than after the service has sent everything.
      stop();
      reader.cancel().catch(() => {});
      throw new RemoteLimitError(RESPONSE_TOO_LARGE);
    }
    text += decoder.decode(value, { stream: true });
  }
}

/**
 * Sends the request and reads a successful answer's body, both within the limits. The time limit
 * holds even against a fetch that ignores the abort signal: the result settles when it passes.
 */
export function fetchWithinLimits(
  fetchFn: RemoteFetch,
  url: string,
  init: RequestInit,
  limits: RemoteLimits = REMOTE_LIMITS,
): Promise<LimitedAnswer> {
  const controller = new AbortController();
  const stop = () => controller.abort();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => {
      stop();
      reject(new RemoteLimitError(REMOTE_TIMEOUT));
    }, limits.timeoutMs);
  });
  const exchange = (async (): Promise<LimitedAnswer> => {
    const response = await fetchFn(url, { ...init, signal: controller.signal });
    if (!isSuccess(response.status)) {
      response.body?.cancel().catch(() => {});
      return { status: response.status, text: null };
    }
    return { status: response.status, text: await readWithin(response.body, limits.maxBytes, stop) };
  })();
  // Once the time limit has won, the exchange's own failure (the abort) is of no interest.
  exchange.catch(() => {});
  return Promise.race([exchange, timeout]).finally(() => clearTimeout(timer));
}
