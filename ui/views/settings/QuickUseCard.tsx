// The typing flow's settings: keep running after the window closes, the summon shortcut, pasting
// into the window the summon came from (and restoring the clipboard), the default skin tone, and
// quitting a program that keeps running.
import { useState } from 'preact/hooks';
import { SKIN_TONES, type SkinTone } from '../../storage/values';
import { useViewState } from '../state/context';
import type { SettingsActions } from './settings-actions';
import { shortcutFromKeyPress } from './shortcut-keys';

const TONE_SAMPLE_BASE = '👋';
const TONE_CHOICES: readonly { tone: SkinTone; label: string; sample: string }[] = [
  { tone: '', label: '无（默认黄色）', sample: TONE_SAMPLE_BASE },
  ...SKIN_TONES.map((tone, index) => ({
    tone,
    label: ['较浅肤色', '中等偏浅肤色', '中等肤色', '中等偏深肤色', '较深肤色'][index]!,
    sample: TONE_SAMPLE_BASE + String.fromCodePoint(parseInt(tone, 16)),
  })),
];

export const KEEP_RUNNING_UNAVAILABLE_NOTE = '这一版在当前系统上还不能后台运行：关闭窗口即退出程序。';
export const WAYLAND_SHORTCUT_NOTE =
  '当前桌面不允许程序自己注册全局快捷键：请在桌面的键盘设置中把命令 glyphery --toggle 绑定到一个快捷键。';
export const PASTE_BACK_UNAVAILABLE_NOTE =
  '当前桌面（Wayland）不允许程序把焦点交回原窗口并发送粘贴键：取用 emoji 时照常复制。';

function ShortcutField({ actions, disabled }: { actions: SettingsActions; disabled: boolean }) {
  const { summonShortcut, shortcutTaken } = useViewState();
  const [recording, setRecording] = useState(false);
  const shown = recording ? '请按下新的组合键…' : summonShortcut === '' ? '未设置' : summonShortcut;
  const onKeyDown = (event: KeyboardEvent) => {
    if (!recording || event.isComposing) return;
    if (event.key === 'Tab') return;
    event.preventDefault();
    if (event.key === 'Escape') return setRecording(false);
    const shortcut = shortcutFromKeyPress(event);
    if (shortcut === null) return;
    setRecording(false);
    void actions.setPreference('summonShortcut', shortcut);
  };
  return (
    <div class="shortcut-row">
      <span>唤出快捷键</span>
      <button
        type="button"
        class={recording ? 'shortcut-field shortcut-recording' : 'shortcut-field'}
        aria-label={`唤出快捷键 ${shown}`}
        disabled={disabled}
        onClick={() => setRecording(true)}
        onBlur={() => setRecording(false)}
        onKeyDown={onKeyDown}
      >
        {shown}
      </button>
      <button
        type="button"
        class="text-button"
        disabled={disabled || summonShortcut === ''}
        onClick={() => void actions.setPreference('summonShortcut', '')}
      >
        清除
      </button>
      {shortcutTaken === false && summonShortcut !== '' && !disabled && (
        <p class="settings-note settings-note-warning">该组合键已被其他程序占用，请换一个。</p>
      )}
    </div>
  );
}

export function QuickUseCard({ actions }: { actions: SettingsActions }) {
  const { keepRunning, pasteBack, restoreClipboard, skinTone, desktopFeatures } = useViewState();
  return (
    <section class="settings-card quick-use-card">
      <div class="settings-card-head">
        <h2>快捷使用</h2>
      </div>
      <div class="search-toggle-list">
        <label>
          <input
            type="checkbox"
            checked={keepRunning}
            disabled={!desktopFeatures.keepRunning}
            onChange={(event) => void actions.setPreference('keepRunning', event.currentTarget.checked)}
          />
          关闭窗口后保持后台运行
        </label>
      </div>
      <ShortcutField actions={actions} disabled={!keepRunning || !desktopFeatures.globalShortcut} />
      {!desktopFeatures.keepRunning && <p class="settings-note">{KEEP_RUNNING_UNAVAILABLE_NOTE}</p>}
      {!keepRunning && <p class="settings-note">快捷键和粘贴到原窗口需要先开启“关闭窗口后保持后台运行”。</p>}
      {!desktopFeatures.globalShortcut && <p class="settings-note">{WAYLAND_SHORTCUT_NOTE}</p>}
      <div class="search-toggle-list">
        <label>
          <input
            type="checkbox"
            checked={pasteBack}
            disabled={!keepRunning || !desktopFeatures.pasteBack}
            onChange={(event) => void actions.setPreference('pasteBack', event.currentTarget.checked)}
          />
          复制后粘贴到原窗口
        </label>
        <label>
          <input
            type="checkbox"
            checked={restoreClipboard}
            disabled={!keepRunning || !pasteBack || !desktopFeatures.pasteBack}
            onChange={(event) => void actions.setPreference('restoreClipboard', event.currentTarget.checked)}
          />
          粘贴后恢复剪贴板
        </label>
      </div>
      {!desktopFeatures.pasteBack && <p class="settings-note">{PASTE_BACK_UNAVAILABLE_NOTE}</p>}
      <div class="skin-tone-choice" role="radiogroup" aria-label="默认肤色">
        <span>默认肤色</span>
        {TONE_CHOICES.map(({ tone, label, sample }) => (
          <button
            key={tone || 'none'}
            type="button"
            role="radio"
            aria-checked={skinTone === tone}
            aria-label={label}
            title={label}
            data-tone={tone}
            onClick={() => void actions.setPreference('skinTone', tone)}
          >
            {sample}
          </button>
        ))}
      </div>
      {keepRunning && (
        <div class="settings-actions">
          <button type="button" class="secondary-button" onClick={() => actions.quitApplication()}>
            退出 Glyphery
          </button>
        </div>
      )}
    </section>
  );
}
