// Items 7 to 9 of the detail pane: vendor previews, the animated version and the GIF resources.
// They are keyed by the selection, so a card hidden after an image failure shows again next time.
import { useState } from 'preact/hooks';
import { displayName } from '../../../catalogue/display-name';
import type { EmojiRecord } from '../../../catalogue/types';
import { endpoints } from '../../../endpoints';
import { useViewActions, useViewState } from '../../state/context';
import { InfoCircleIcon } from '../../icons/line-icons';
import { findAnimatedMatch, type AnimatedEmojiRecord } from '../../../animated-emoji/animated-data';
import { downloadGif } from './download';
import { DownloadIcon } from './icons';
import {
  ANIMATED_GIF_SUFFIX,
  GIF_RESOURCES,
  PREVIEW_VENDORS,
  animatedGifUrl,
  downloadFileName,
  gifResourceUrl,
  previewImageUrl,
  type GifResource,
  type PreviewVendor,
} from './media-urls';

const HIDDEN = { display: 'none' };

function PreviewCard({ vendor, record }: { vendor: PreviewVendor; record: EmojiRecord }) {
  const [failed, setFailed] = useState(false);
  return (
    <div class="platform-preview-card" data-vendor={vendor.key} style={failed ? HIDDEN : undefined}>
      <img
        src={previewImageUrl(endpoints.previewHost, vendor.key, record.hexcode)}
        alt={`${vendor.label} ${displayName(record)}`}
        loading="lazy"
        draggable={false}
        onError={() => setFailed(true)}
      />
      <span>{vendor.label}</span>
    </div>
  );
}

function PlatformPreviewSection({ record }: { record: EmojiRecord }) {
  return (
    <section class="platform-preview-section">
      <div class="platform-preview-heading">不同平台效果</div>
      <div class="platform-preview-list">
        {PREVIEW_VENDORS.map((vendor) => (
          <PreviewCard key={vendor.key} vendor={vendor} record={record} />
        ))}
      </div>
    </section>
  );
}

function AnimatedEmojiSection({ match, record }: { match: AnimatedEmojiRecord; record: EmojiRecord }) {
  const actions = useViewActions();
  const [failed, setFailed] = useState(false);
  const url = animatedGifUrl(endpoints.animatedEmojiHost, match.codepoint);
  const name = match.label !== '' ? match.label : displayName(record);
  return (
    <section class="animated-emoji-section" style={failed ? HIDDEN : undefined}>
      <div class="animated-emoji-heading">动态 emoji</div>
      <div class="animated-emoji-card">
        <img src={url} alt={`${name} 动态 emoji`} loading="lazy" draggable={false} onError={() => setFailed(true)} />
        <button
          type="button"
          class="gif-download-icon-button"
          title="下载动态emoji"
          aria-label="下载动态emoji"
          onClick={() =>
            void downloadGif(url, downloadFileName(match.codepoint, ANIMATED_GIF_SUFFIX), actions.showToast)
          }
        >
          <DownloadIcon size={15} />
        </button>
      </div>
    </section>
  );
}

function GifResourceCard({ resource, record }: { resource: GifResource; record: EmojiRecord }) {
  const actions = useViewActions();
  const url = gifResourceUrl(endpoints.gifImageHost, resource, record.hexcode);
  const label = `下载${resource.label}`;
  // A failed image stays as the broken image: the download may still work.
  return (
    <div class="gif-resource-card" data-resource={resource.key}>
      <div class="gif-resource-card-title">{resource.label}</div>
      <img src={url} alt={`${resource.label} ${displayName(record)}`} loading="lazy" draggable={false} />
      <div class="gif-resource-actions">
        <button
          type="button"
          title={label}
          aria-label={label}
          onClick={() => void downloadGif(url, downloadFileName(record.hexcode, resource.key), actions.showToast)}
        >
          <DownloadIcon size={15} />
        </button>
      </div>
    </div>
  );
}

const GIF_HINT = 'GIF格式资源可直接发送微信当表情包';

function GifResourceSection({ record }: { record: EmojiRecord }) {
  return (
    <section class="gif-resource-section">
      <div class="gif-resource-heading" title={GIF_HINT}>
        GIF资源
        {/* The hint is reachable by the keyboard and read out, not only a pointer's tooltip. */}
        <span class="gif-resource-hint" tabIndex={0} role="img" aria-label={GIF_HINT} data-hint={GIF_HINT}>
          <InfoCircleIcon size={13} />
        </span>
      </div>
      <div class="gif-resource-list">
        {GIF_RESOURCES.map((resource) => (
          <GifResourceCard key={resource.key} resource={resource} record={record} />
        ))}
      </div>
    </section>
  );
}

export function MediaSections({ record }: { record: EmojiRecord }) {
  const { animatedData } = useViewState();
  const match = findAnimatedMatch(animatedData, record.hexcode);
  return (
    <>
      <PlatformPreviewSection record={record} />
      {match && <AnimatedEmojiSection match={match} record={record} />}
      <GifResourceSection record={record} />
    </>
  );
}
