// The settings page: display settings (size with live preview, tab toggles), the typing flow's
// settings and version information.
import { useMemo, useState } from 'preact/hooks';
import type { FeatureFlag } from '../../storage';
import { EMOJI_SIZE_MAX, EMOJI_SIZE_MIN } from '../../storage/values';
import { useViewModel, useViewState, useViewStore } from '../state/context';
import { ArrowLeftIcon, LoaderIcon } from '../icons/line-icons';
import { ExternalLinkIcon, RefreshIcon } from './icons';
import { createSettingsActions, type SettingsActions } from './settings-actions';
import { QuickUseCard } from './QuickUseCard';
import { versionCardView } from './settings-model';
import { createLicenceNoticeToggle, LICENCE_NOTICE_FAILED, type LicenceNoticeState } from './licence-notice';

const PREVIEW_EMOJI = ['😀', '🎉', '❤️'] as const;

const FEATURE_TOGGLES: readonly { flag: FeatureFlag; label: string }[] = [
  { flag: 'recent', label: '显示最近' },
  { flag: 'favorites', label: '显示收藏' },
  { flag: 'optimizer', label: '显示优化' },
];

function useSettingsActions(): SettingsActions {
  const { store, refs, storage } = useViewModel();
  return useMemo(() => createSettingsActions({ store, refs, storage }), [store, refs, storage]);
}

export function SettingsTitleBar() {
  const store = useViewStore();
  return (
    <div class="settings-titlebar">
      <button type="button" class="text-button" onClick={() => store.set({ page: 'emoji' })}>
        <ArrowLeftIcon size={18} />
        返回
      </button>
      <strong>设置</strong>
    </div>
  );
}

function DisplayCard({ actions }: { actions: SettingsActions }) {
  const { emojiSize, featureVisibility, pinyinSearch } = useViewState();
  const flush = () => actions.flushEmojiSize();
  return (
    <section class="settings-card">
      <div class="settings-card-head">
        <h2>显示设置</h2>
        <span>{emojiSize}px</span>
      </div>
      <label class="emoji-size-control">
        <span>Emoji 符号大小</span>
        <input
          type="range"
          min={String(EMOJI_SIZE_MIN)}
          max={String(EMOJI_SIZE_MAX)}
          step="1"
          value={emojiSize}
          onInput={(event) => actions.setEmojiSize(Number(event.currentTarget.value))}
          onMouseUp={flush}
          onTouchEnd={flush}
          onKeyUp={flush}
          onBlur={flush}
        />
      </label>
      <div class="emoji-size-preview" aria-hidden="true">
        {PREVIEW_EMOJI.map((emoji) => (
          <span key={emoji} data-glyph={emoji}>
            {emoji}
          </span>
        ))}
      </div>
      <div class="feature-toggle-list">
        {FEATURE_TOGGLES.map(({ flag, label }) => (
          <label key={flag}>
            <input
              type="checkbox"
              checked={featureVisibility[flag] === true}
              onChange={(event) => actions.setFeatureVisible(flag, event.currentTarget.checked)}
            />
            {label}
          </label>
        ))}
      </div>
      <div class="search-toggle-list">
        <label>
          <input
            type="checkbox"
            checked={pinyinSearch}
            onChange={(event) => actions.setPinyinSearch(event.currentTarget.checked)}
          />
          拼音搜索
        </label>
      </div>
    </section>
  );
}

function VersionCard({ actions }: { actions: SettingsActions }) {
  const view = versionCardView(useViewState());
  return (
    <section class="settings-card">
      <div class="settings-card-head">
        <h2>版本信息</h2>
        {view.showPill && <span class="status-pill">有新版本</span>}
      </div>
      <dl class="settings-info-list">
        {view.rows.map((row) => (
          <div key={row.label}>
            <dt>{row.label}</dt>
            <dd>{row.value}</dd>
          </div>
        ))}
      </dl>
      <div class="settings-actions">
        <button
          type="button"
          class="secondary-button"
          disabled={view.checkBusy}
          onClick={() => void actions.checkForUpdate()}
        >
          {view.checkBusy ? <LoaderIcon size={17} /> : <RefreshIcon size={17} />}
          {view.checkLabel}
        </button>
        {view.showUpdateButton && (
          <button type="button" class="primary-button" onClick={() => void actions.openUpdateDownload()}>
            <ExternalLinkIcon size={17} />
            立即更新
          </button>
        )}
      </div>
      <LicenceNotice />
    </section>
  );
}

/** "开源许可": the program's licence and its third-party notices, read when first opened. */
function LicenceNotice() {
  const [state, setState] = useState<LicenceNoticeState>({ status: 'closed' });
  const toggle = useMemo(() => createLicenceNoticeToggle(setState), []);
  const open = state.status !== 'closed';
  return (
    <div class="licence-notice">
      <button
        type="button"
        class="text-button licence-notice-toggle"
        aria-expanded={open}
        onClick={() => void toggle.toggle()}
      >
        开源许可
      </button>
      {state.status === 'loading' && <LoaderIcon size={17} />}
      {state.status === 'failed' && <p class="licence-notice-error">{LICENCE_NOTICE_FAILED}</p>}
      {state.status === 'shown' && (
        <pre class="licence-notice-text" tabIndex={0}>
          {state.text}
        </pre>
      )}
    </div>
  );
}

export function SettingsPage() {
  const actions = useSettingsActions();
  return (
    <main class="settings-page">
      <DisplayCard actions={actions} />
      <QuickUseCard actions={actions} />
      <VersionCard actions={actions} />
    </main>
  );
}
