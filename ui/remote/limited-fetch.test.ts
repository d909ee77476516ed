// The limits against a real local server: a service that never answers, one that stops halfway and
// one whose answer never ends.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fetchWithinLimits, REMOTE_TIMEOUT, RemoteLimitError, RESPONSE_TOO_LARGE } from './limited-fetch';
import { endless, hang, json, stall, startLocalServer } from './testing/local-server';

const LIMITS = { timeoutMs: 300, maxBytes: 64 * 1024 };
const realFetch = (url: string, init: RequestInit) => fetch(url, init);

describe('fetchWithinLimits', () => {
  let server: Awaited<ReturnType<typeof startLocalServer>>;
  beforeAll(async () => {
    server = await startLocalServer({
      '/ok': json({ text: '好'.repeat(1000) }),
      '/missing': json({}, 404),
      '/hang': hang,
      '/stall': stall('{"output": "半'),
      '/endless': endless,
      // Exactly at the limit is still allowed.
      '/at-limit': (_, response) => response.writeHead(200).end('x'.repeat(LIMITS.maxBytes)),
    });
  });
  afterAll(() => server.close());

  it('reads a successful answer as text and leaves a failed one unread', async () => {
    expect(await fetchWithinLimits(realFetch, `${server.url}/ok`, {}, LIMITS)).toEqual({
      status: 200,
      text: JSON.stringify({ text: '好'.repeat(1000) }),
    });
    expect(await fetchWithinLimits(realFetch, `${server.url}/missing`, {}, LIMITS)).toEqual({
      status: 404,
      text: null,
    });
    const atLimit = await fetchWithinLimits(realFetch, `${server.url}/at-limit`, {}, LIMITS);
    expect(atLimit.text).toHaveLength(LIMITS.maxBytes);
  });

  it.each([
    ['never answers', '/hang'],
    ['stops in the middle of the body', '/stall'],
  ])('fails with the time limit when the service %s, and drops the connection', async (_, path) => {
    const outcome = fetchWithinLimits(realFetch, `${server.url}${path}`, {}, LIMITS);
    await expect(outcome).rejects.toEqual(new RemoteLimitError(REMOTE_TIMEOUT));
    await expect.poll(() => server.abandoned).toContain(path);
  });

  it('stops reading an answer without end as soon as it passes the size limit', async () => {
    // The time limit is far away: only the size can end this.
    const outcome = fetchWithinLimits(realFetch, `${server.url}/endless`, {}, { ...LIMITS, timeoutMs: 60_000 });
    await expect(outcome).rejects.toEqual(new RemoteLimitError(RESPONSE_TOO_LARGE));
    await expect.poll(() => server.abandoned).toContain('/endless');
  });

  it('keeps its time limit against a fetch that ignores the abort signal', async () => {
    const deaf = () => new Promise<Response>(() => {});
    await expect(fetchWithinLimits(deaf, 'http://unused.test/', {}, LIMITS)).rejects.toBeInstanceOf(RemoteLimitError);
  });
});
