// The right-hand column: the selected emoji large, copy and favourite buttons, names, tags, skin
// tones, and after the reveal the media sections. Until something is selected it holds the prompt.
import { useEffect } from 'preact/hooks';
import type { EmojiRecord } from '../catalogue/types';
import { useViewActions, useViewModel, useViewRefs, useViewState } from './context';
import { HeartIcon } from './detail-icons';
import { displayName, tagsLine, toggleFavorite } from './detail-logic';
import { CopyIcon, InfoCircleIcon } from './icons';
import { MediaSections } from './media/MediaSections';

function IconActions({ record, favorite }: { record: EmojiRecord; favorite: boolean }) {
  const actions = useViewActions();
  const { storage } = useViewModel();
  // The label names the action, so it carries the state; a pressed state besides would contradict it.
  const heartLabel = favorite ? '取消收藏' : '收藏';
  return (
    <div class="detail-icon-actions">
      <button
        type="button"
        class="detail-icon-button"
        title="复制"
        aria-label="复制"
        onClick={() => void actions.copyEmoji(record, { recordRecent: true })}
      >
        <CopyIcon size={18} />
      </button>
      <button
        type="button"
        class="detail-icon-button"
        title={heartLabel}
        aria-label={heartLabel}
        onClick={() => void toggleFavorite(storage, record.hexcode)}
      >
        <HeartIcon size={18} filled={favorite} />
      </button>
    </div>
  );
}

function SkinSection({ skins }: { skins: readonly EmojiRecord[] }) {
  const actions = useViewActions();
  return (
    <section class="skin-section">
      <div class="skin-heading">肤色变体</div>
      <div class="skin-list">
        {skins.map((skin) => (
          <button
            key={skin.hexcode}
            type="button"
            title="复制表情"
            onClick={() => void actions.copyEmoji(skin, { recordRecent: true })}
          >
            {skin.emoji}
          </button>
        ))}
      </div>
    </section>
  );
}

export function DetailPane() {
  const refs = useViewRefs();
  const { storage } = useViewModel();
  const { selectedEmoji, favorites, detailRevealed } = useViewState();
  const hasSelection = selectedEmoji !== null;

  // The heart needs the stored favourites; the load publishes them into the view state.
  useEffect(() => {
    if (hasSelection) storage.loadFavorites().catch(() => {});
  }, [hasSelection]);

  return (
    <div class="panel-frame detail-pane-frame">
      <aside
        class="detail-pane"
        ref={(element) => {
          if (element) refs.detailPaneElement = element;
          else if (!refs.detailPaneElement?.isConnected) refs.detailPaneElement = null;
        }}
      >
        {selectedEmoji === null ? (
          <div class="detail-empty">
            <InfoCircleIcon size={28} />
            <span>点击 emoji 后会显示详情</span>
          </div>
        ) : (
          <>
            <div class="detail-emoji" key={selectedEmoji.hexcode}>
              {selectedEmoji.emoji}
            </div>
            <IconActions record={selectedEmoji} favorite={favorites.includes(selectedEmoji.hexcode)} />
            <h2>{displayName(selectedEmoji)}</h2>
            <p>{selectedEmoji.labelEn}</p>
            <dl>
              <div>
                <dt>标签</dt>
                <dd>{tagsLine(selectedEmoji)}</dd>
              </div>
            </dl>
            {selectedEmoji.skins.length > 0 && <SkinSection skins={selectedEmoji.skins} />}
            {detailRevealed && <MediaSections key={selectedEmoji.hexcode} record={selectedEmoji} />}
          </>
        )}
      </aside>
    </div>
  );
}
