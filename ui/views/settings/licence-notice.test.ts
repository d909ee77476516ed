import { describe, expect, it } from 'vitest';
import {
  createLicenceNoticeToggle,
  fetchLicenceNotice,
  LICENCE_NOTICE_PATH,
  type LicenceNoticeState,
} from './licence-notice';

const answer = (status: number, body: string) => async (url: string) => {
  expect(url).toBe(LICENCE_NOTICE_PATH);
  return new Response(body, { status });
};

describe('fetchLicenceNotice', () => {
  it('reads the embedded notice as text', async () => {
    await expect(fetchLicenceNotice(answer(200, 'Glyphery 0.1.1 · preact (MIT)\n'))).resolves.toBe(
      'Glyphery 0.1.1 · preact (MIT)\n',
    );
  });

  it.each([
    [404, 'x', 'licence_notice_http_404'],
    [200, ' \n', 'licence_notice_empty'],
  ])('fails on status %i with body %j', async (status, body, error) => {
    await expect(fetchLicenceNotice(answer(status, body))).rejects.toThrow(error);
  });
});

describe('licence notice toggle', () => {
  function setup(load: () => Promise<string>) {
    const states: LicenceNoticeState[] = [];
    let loads = 0;
    const toggle = createLicenceNoticeToggle(
      (state) => states.push(state),
      () => {
        loads += 1;
        return load();
      },
    );
    return { states, toggle, loads: () => loads };
  }

  it('loads on the first opening only and shows the same text again', async () => {
    const { states, toggle, loads } = setup(async () => 'NOTICE');
    await toggle.toggle();
    await toggle.toggle();
    await toggle.toggle();
    expect(states).toEqual([
      { status: 'loading' },
      { status: 'shown', text: 'NOTICE' },
      { status: 'closed' },
      { status: 'shown', text: 'NOTICE' },
    ]);
    expect(loads()).toBe(1);
  });

  it('shows a failure, and loads again on the next opening', async () => {
    let fail = true;
    const { states, toggle, loads } = setup(async () => {
      if (fail) throw new Error('licence_notice_http_404');
      return 'NOTICE';
    });
    await toggle.toggle();
    expect(states.at(-1)).toEqual({ status: 'failed', error: 'licence_notice_http_404' });
    fail = false;
    await toggle.toggle();
    await toggle.toggle();
    expect(states.at(-1)).toEqual({ status: 'shown', text: 'NOTICE' });
    expect(loads()).toBe(2);
  });

  it('closed while loading: the late text is not shown, but kept for the next opening', async () => {
    let finish!: (text: string) => void;
    const { states, toggle, loads } = setup(() => new Promise((resolve) => (finish = resolve)));
    const first = toggle.toggle();
    void toggle.toggle();
    finish('NOTICE');
    await first;
    expect(states).toEqual([{ status: 'loading' }, { status: 'closed' }]);
    await toggle.toggle();
    expect(states.at(-1)).toEqual({ status: 'shown', text: 'NOTICE' });
    expect(loads()).toBe(1);
  });
});
