// The licence notice of the settings page's "开源许可" entry: the build's third-party notice,
// embedded by the host as a text asset and read only when the user opens the entry, so it costs
// the first paint nothing.

export const LICENCE_NOTICE_PATH = '/licences/third-party.txt';
export const LICENCE_NOTICE_FAILED = '开源许可加载失败';

export type LicenceFetch = (url: string) => Promise<{ ok: boolean; status: number; text(): Promise<string> }>;

export type LicenceNoticeState =
  | { status: 'closed' }
  | { status: 'loading' }
  | { status: 'shown'; text: string }
  | { status: 'failed'; error: string };

/** The notice text; rejects with "licence_notice_http_<status>" or "licence_notice_empty". */
export async function fetchLicenceNotice(fetchImpl: LicenceFetch = (url) => fetch(url)): Promise<string> {
  const response = await fetchImpl(LICENCE_NOTICE_PATH);
  if (!response.ok) throw new Error(`licence_notice_http_${response.status}`);
  const text = await response.text();
  if (text.trim() === '') throw new Error('licence_notice_empty');
  return text;
}

/**
 * Opens or closes the entry. Opening shows a notice read before at once, else loads it;
 * `update` receives each state. A load finished after the entry was closed again is kept for
 * the next opening but shown no more.
 */
export function createLicenceNoticeToggle(update: (state: LicenceNoticeState) => void, load = fetchLicenceNotice) {
  let open = false;
  let text: string | null = null;
  let loading: Promise<void> | null = null;
  return {
    toggle(): Promise<void> {
      open = !open;
      if (!open) {
        update({ status: 'closed' });
        return Promise.resolve();
      }
      if (text !== null) {
        update({ status: 'shown', text });
        return Promise.resolve();
      }
      update({ status: 'loading' });
      loading ??= load().then(
        (loaded) => {
          text = loaded;
          loading = null;
          if (open) update({ status: 'shown', text: loaded });
        },
        (error: unknown) => {
          loading = null;
          if (open) update({ status: 'failed', error: error instanceof Error ? error.message : String(error) });
        },
      );
      return loading;
    },
  };
}
