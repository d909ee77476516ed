// The right-hand column: the selected emoji large, copy and favourite buttons, names, tags, skin
// tones, and after the reveal the media sections. Until something is selected it holds the prompt.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { displayName } from '../../catalogue/display-name';
import { baseRecordOf, withSkinTone } from '../../catalogue/skin-tone';
import type { EmojiRecord } from '../../catalogue/types';
import { useViewActions, useViewModel, useViewRefs, useViewState } from '../state/context';
import { HeartIcon } from './icons';
import { sampleRecord, tagsLine, toggleFavorite } from './pane-logic';
import { CopyIcon, InfoCircleIcon } from '../icons/line-icons';
import { MediaSections } from './media/MediaSections';
import { waitAnimationFrames } from '../../scheduling/frames';
import { scheduleWhenIdle } from '../../scheduling/idle';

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

// The variants of the base record; the one of the default skin tone is marked.
function SkinSection({ base }: { base: EmojiRecord }) {
  const actions = useViewActions();
  const { skinTone } = useViewState();
  const tonedHexcode = skinTone === '' ? null : withSkinTone(base, skinTone).hexcode;
  return (
    <section class="skin-section">
      <div class="skin-heading">肤色变体</div>
      <div class="skin-list">
        {base.skins.map((skin) => (
          <button
            key={skin.hexcode}
            type="button"
            class={skin.hexcode === tonedHexcode ? 'skin-default' : undefined}
            title={skin.hexcode === tonedHexcode ? '复制表情（默认肤色）' : '复制表情'}
            onClick={() => void actions.copyEmoji(skin, { recordRecent: true })}
          >
            <span data-glyph={skin.emoji}>{skin.emoji}</span>
          </button>
        ))}
      </div>
    </section>
  );
}

// What the pane shows for one emoji; the media sections only once revealed.
function SelectedEmoji({ record, favorite, revealed }: { record: EmojiRecord; favorite: boolean; revealed: boolean }) {
  const { catalogue } = useViewModel();
  // A variant (the default tone's, or one from the stored lists) shows its base's variants.
  const base = record.skins.length > 0 ? record : baseRecordOf(record, catalogue);
  return (
    <>
      <div class="detail-emoji" key={record.hexcode}>
        <span data-glyph={record.emoji}>{record.emoji}</span>
      </div>
      <IconActions record={record} favorite={favorite} />
      <h2>{displayName(record)}</h2>
      <p>{record.labelEn}</p>
      <dl>
        <div>
          <dt>标签</dt>
          <dd>{tagsLine(record)}</dd>
        </div>
      </dl>
      {base && base.skins.length > 0 && <SkinSection base={base} />}
      {revealed && <MediaSections key={record.hexcode} record={record} />}
    </>
  );
}

// The pane as it shows an emoji with skin tones, with a line in each of the media sections' text
// styles (their images are not fetched). The web view looks a font up for every new size and
// weight, several milliseconds each, and the pane's code runs for the first time: done once at an
// idle moment before the first selection, that selection's frame is spared both. The sample is laid
// out as soon as it is in the document and taken out again before the task ends, so it is never
// drawn, and no other script or tool ever finds it; the fonts stay in the web view's cache.
function TypeSample({ record, onLaidOut }: { record: EmojiRecord; onLaidOut: () => void }) {
  const sample = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    void sample.current?.offsetHeight;
    onLaidOut();
  }, []);
  return (
    <div class="detail-type-sample" ref={sample} aria-hidden="true" inert>
      <SelectedEmoji record={record} favorite={false} revealed={false} />
      <div class="gif-resource-card-title">安卓 GIF</div>
      <div class="platform-preview-card">
        <span>Apple 苹果</span>
      </div>
    </div>
  );
}

type SamplePhase = 'waiting' | 'sampling' | 'done';

// 'sampling' from the first idle moment after the first grid is on screen (two frames after the
// pane is first drawn), until the sample is laid out: before that it would hold the first grid back.
function useSamplePhase(): [SamplePhase, () => void] {
  const [phase, setPhase] = useState<SamplePhase>('waiting');
  useEffect(() => {
    let mounted = true;
    void waitAnimationFrames(2).then(() => scheduleWhenIdle(() => mounted && setPhase('sampling')));
    return () => {
      mounted = false;
    };
  }, []);
  return [phase, () => setPhase('done')];
}

export function DetailPane() {
  const refs = useViewRefs();
  const { storage, catalogue } = useViewModel();
  const { selectedEmoji, favorites, detailRevealed } = useViewState();
  const hasSelection = selectedEmoji !== null;
  const [samplePhase, sampleLaidOut] = useSamplePhase();
  const sample = samplePhase === 'sampling' && selectedEmoji === null ? sampleRecord(catalogue) : undefined;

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
          <>
            <div class="detail-empty">
              <InfoCircleIcon size={28} />
              <span>点击 emoji 后会显示详情</span>
            </div>
            {sample && <TypeSample record={sample} onLaidOut={sampleLaidOut} />}
          </>
        ) : (
          <SelectedEmoji
            record={selectedEmoji}
            favorite={favorites.includes(selectedEmoji.hexcode)}
            revealed={detailRevealed}
          />
        )}
      </aside>
    </div>
  );
}
