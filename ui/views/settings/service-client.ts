// The small JSON client for the update service: every answer is an envelope `{ code, msg, data }`
// and only `code` 0 (the number) is a success. Failures reject with an Error whose message is the
// text the caller shows. A request that outlasts its time limit or answers too much fails with a
// RemoteLimitError.
import { endpoints } from '../../endpoints';
import { fetchWithinLimits, REMOTE_LIMITS, type RemoteLimits } from '../../remote/limited-fetch';

export interface ServiceRequestOptions {
  method?: string;
  body?: BodyInit | null;
  headers?: HeadersInit;
}

export type FetchFn = (url: string, init: RequestInit) => Promise<Response>;

export interface ServiceClientDeps {
  baseUrl: string;
  fetch: FetchFn;
  /** Defaults to the limits of every remote request. */
  limits?: RemoteLimits;
}

export type ServiceRequest = (path: string, options?: ServiceRequestOptions) => Promise<unknown>;

export const API_ERROR = 'api_error';

/** Trailing slashes of the base are dropped; the path gets a leading one if it lacks it. */
export function joinServiceUrl(baseUrl: string, path: string): string {
  return baseUrl.replace(/\/+$/, '') + (path.startsWith('/') ? path : `/${path}`);
}

/** JSON content type first, so a caller's own header of any spelling replaces it. */
export function mergeServiceHeaders(callerHeaders?: HeadersInit): Headers {
  const headers = new Headers({ 'Content-Type': 'application/json' });
  new Headers(callerHeaders).forEach((value, name) => headers.set(name, value));
  return headers;
}

/** Yields `data` of a successful envelope, or the failure's text. */
export function unwrapEnvelope(body: unknown): unknown {
  const envelope = typeof body === 'object' && body !== null ? (body as Record<string, unknown>) : {};
  if (envelope.code !== 0) {
    const msg = envelope.msg;
    throw new Error(typeof msg === 'string' && msg !== '' ? msg : API_ERROR);
  }
  return envelope.data;
}

export function createServiceRequest(deps: ServiceClientDeps): ServiceRequest {
  return async (path, options = {}) => {
    const answer = await fetchWithinLimits(
      deps.fetch,
      joinServiceUrl(deps.baseUrl, path),
      { method: options.method ?? 'GET', body: options.body ?? null, headers: mergeServiceHeaders(options.headers) },
      deps.limits ?? REMOTE_LIMITS,
    );
    if (answer.text === null) throw new Error(`network_${answer.status}`);
    // JSON.parse's own SyntaxError carries the parser's message through.
    return unwrapEnvelope(JSON.parse(answer.text));
  };
}

export const serviceRequest: ServiceRequest = createServiceRequest({
  baseUrl: endpoints.updateServiceBaseUrl,
  fetch: (url, init) => fetch(url, init),
});
