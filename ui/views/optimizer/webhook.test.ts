import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { RemoteLimitError, REMOTE_TIMEOUT, RESPONSE_TOO_LARGE } from '../../remote/limited-fetch';
import { endless, hang, json, startLocalServer } from '../../remote/testing/local-server';
import { MESSAGES } from './operations';
import { createFakeWebhook, setupOptimizer, WEBHOOK_URL } from './testing/optimizer-setup';
import { outputText, requestOptimization, webhookRequestUrl } from './webhook';

describe('webhook request URL', () => {
  it.each([
    ['今天 天气真好', 'text=%E4%BB%8A%E5%A4%A9+%E5%A4%A9%E6%B0%94%E7%9C%9F%E5%A5%BD'],
    ['a&b=c+d?#', 'text=a%26b%3Dc%2Bd%3F%23'],
    ['line\nbreak', 'text=line%0Abreak'],
  ])('form-encodes %j as the one "text" parameter', (text, query) => {
    const url = webhookRequestUrl(WEBHOOK_URL, text);
    expect(url).toBe(`${WEBHOOK_URL}?${query}`);
    expect(new URL(url).searchParams.get('text')).toBe(text);
  });

  it('leaves "text" as the only parameter even if the configured URL carried a query', () => {
    const url = new URL(webhookRequestUrl(`${WEBHOOK_URL}?debug=1`, 'hi'));
    expect([...url.searchParams.keys()]).toEqual(['text']);
  });
});

describe('result of an answer', () => {
  it.each([
    ['missing', {}],
    ['null', { output: null }],
    ['false', { output: false }],
    ['zero', { output: 0 }],
    ['empty', { output: '' }],
    ['white space only', { output: ' \n\t ' }],
    ['a body that is a list', ['output']],
    ['a body that is text', 'output'],
  ])('is empty when "output" is %s', (_, body) => {
    expect(outputText(body)).toBe('');
  });

  it.each([
    [{ output: '  你好 👋\n' }, '你好 👋'],
    [{ output: 42 }, '42'],
    [{ output: true }, 'true'],
    [{ output: ['a', 1] }, '["a",1]'],
  ])('turns %j into %j', (body, expected) => {
    expect(outputText(body)).toBe(expected);
  });
});

describe('requestOptimization', () => {
  it('sends one GET with the URL and no headers of its own, only the abort signal of its limits', async () => {
    const webhook = createFakeWebhook();
    const result = requestOptimization(webhook.fetch, WEBHOOK_URL, '早上好');
    webhook.succeed(' 早上好 ☀️ ');
    expect(await result).toBe('早上好 ☀️');
    expect(webhook.calls).toEqual([
      { url: `${WEBHOOK_URL}?text=%E6%97%A9%E4%B8%8A%E5%A5%BD`, init: { signal: expect.any(AbortSignal) } },
    ]);
  });

  it.each([
    ['a status outside 200 to 299', { status: 502, body: { output: 'ignored' } }, 'network_502'],
    ['a redirect status', { status: 304, body: {} }, 'network_304'],
    ['an empty result', { status: 200, body: { output: '   ' } }, 'empty_output'],
    ['a missing result', { status: 204, body: {} }, 'empty_output'],
  ])('fails on %s with %s', async (_, answer, message) => {
    const webhook = createFakeWebhook();
    const result = requestOptimization(webhook.fetch, WEBHOOK_URL, 'x');
    webhook.answer(answer);
    await expect(result).rejects.toThrow(new Error(message));
  });

  it('fails with the parser error when the body is not JSON, and with the fetch error when the request fails', async () => {
    const webhook = createFakeWebhook();
    const notJson = requestOptimization(webhook.fetch, WEBHOOK_URL, 'x');
    webhook.answer({ status: 200, text: '<html>' });
    await expect(notJson).rejects.toBeInstanceOf(SyntaxError);

    const offline = requestOptimization(webhook.fetch, WEBHOOK_URL, 'x');
    webhook.answer({ error: new TypeError('Failed to fetch') });
    await expect(offline).rejects.toThrow('Failed to fetch');
  });
});

describe('optimizeText against a webhook that hangs or answers too much', () => {
  const LIMITS = { timeoutMs: 300, maxBytes: 64 * 1024 };
  let server: Awaited<ReturnType<typeof startLocalServer>>;
  beforeAll(async () => {
    server = await startLocalServer({ '/hang': hang, '/endless': endless, '/ok': json({ output: ' 好☀️ ' }) });
  });
  afterAll(() => server.close());

  const optimizerAt = (path: string) =>
    setupOptimizer({
      requestOptimization: (text) =>
        requestOptimization((url, init) => fetch(url, init), `${server.url}${path}`, text, LIMITS),
    });

  it.each([
    ['never answers', '/hang', REMOTE_TIMEOUT],
    ['answers without end', '/endless', RESPONSE_TOO_LARGE],
  ] as const)('ends busy with the failure message when it %s', async (_, path, logged) => {
    const { store, operations, failures, storage } = optimizerAt(path);
    store.set({ optimizerInput: '好' });
    await operations.optimizeText();
    expect(store.get()).toMatchObject({ optimizerBusy: false, optimizerOutput: '', optimizerMessage: MESSAGES.failed });
    expect(failures).toEqual([new RemoteLimitError(logged)]);
    expect(await storage.loadOptimizerHistory()).toEqual([]);
  });

  it('still shows an answer within the limits', async () => {
    const { store, operations } = optimizerAt('/ok');
    await operations.optimizeText('好');
    expect(store.get()).toMatchObject({ optimizerBusy: false, optimizerOutput: '好☀️', optimizerMessage: '' });
  });
});
