// The optimizer page: input, the three actions, the message line, the editable result and the history.
import type { OptimizerHistoryEntry } from '../../storage/types';
import { useViewModel, useViewState } from '../state/context';
import { CopyIcon, CrossIcon, LoaderIcon } from '../icons/line-icons';
import { appOptimizerOperations } from './app-operations';
import { formatHistoryTime } from './history';
import { ClipboardIcon } from './icons';
import type { OptimizerOperations } from './operations';
import { GlyphText, useFallbackMarks } from '../../glyphs/GlyphText';
import { FALLBACK_CLASS, type FallbackMarks } from '../../glyphs/fallback-marks';

export const INPUT_PLACEHOLDER = '为你的文案添加合适的emoji，请输入文案开始优化';

function textOf(event: Event): string {
  return (event.currentTarget as HTMLTextAreaElement).value;
}

function Actions({ operations, busy }: { operations: OptimizerOperations; busy: boolean }) {
  return (
    <div class="optimizer-actions">
      <button type="button" class="primary-button" disabled={busy} onClick={() => void operations.optimizeText()}>
        {busy ? <LoaderIcon size={17} /> : <span>✨</span>}
        {busy ? '正在优化' : '优化'}
      </button>
      <button type="button" class="secondary-button" disabled={busy} onClick={() => void operations.pasteAndOptimize()}>
        {busy ? <LoaderIcon size={17} /> : <ClipboardIcon size={17} />}
        粘贴并优化
      </button>
      <button type="button" class="secondary-button" disabled={busy} onClick={() => operations.clearOptimizer()}>
        <CrossIcon size={17} />
        清空
      </button>
    </div>
  );
}

function HistoryItem({ entry, operations }: { entry: OptimizerHistoryEntry; operations: OptimizerOperations }) {
  const input = String(entry.input ?? '');
  const output = String(entry.output ?? '');
  return (
    <li class="optimizer-history-item">
      <span class="optimizer-history-time">{formatHistoryTime(entry.createdAt)}</span>
      <button
        type="button"
        class="optimizer-history-content"
        title="点击复制原文"
        onClick={() => void operations.copyOptimizerText(input, '已复制原文')}
      >
        <span>原文</span>
        <strong>
          <GlyphText text={input} />
        </strong>
      </button>
      <button
        type="button"
        class="optimizer-history-content"
        title="点击复制优化结果"
        onClick={() => void operations.copyOptimizerText(output)}
      >
        <span>优化结果</span>
        <p>
          <GlyphText text={output} />
        </p>
      </button>
    </li>
  );
}

function History({
  entries,
  operations,
}: {
  entries: readonly OptimizerHistoryEntry[];
  operations: OptimizerOperations;
}) {
  // Stored entries arrive unexamined; anything that is not an object cannot be shown, and a history
  // with nothing showable is an empty one.
  const shown = entries.filter((entry) => typeof entry === 'object' && entry !== null && !Array.isArray(entry));
  return (
    <div class="optimizer-history">
      <div class="optimizer-history-head">
        <strong>历史记录</strong>
        {shown.length > 0 && (
          <button type="button" onClick={() => operations.clearHistory()}>
            清空记录
          </button>
        )}
      </div>
      {shown.length > 0 ? (
        <ul class="optimizer-history-list">
          {shown.map((entry, index) => (
            <HistoryItem key={entry.id ?? `#${index}`} entry={entry} operations={operations} />
          ))}
        </ul>
      ) : (
        <div class="optimizer-history-empty">暂无优化记录</div>
      )}
    </div>
  );
}

/**
 * A text area cannot mark single graphemes: one that holds a marked sequence puts the bundled faces
 * of what it holds first (style/base.css reads them from --emoji-fallback-text).
 */
function fallbackPropsFor(
  marks: FallbackMarks,
  text: string,
  base?: string,
): { class: string | undefined; style: string | undefined } {
  const faces = marks.textFaces(text);
  if (faces === '') return { class: base, style: undefined };
  return { class: base ? `${base} ${FALLBACK_CLASS}` : FALLBACK_CLASS, style: `--emoji-fallback-text: ${faces}` };
}

export function OptimizerPage({ operations: given }: { operations?: OptimizerOperations } = {}) {
  const model = useViewModel();
  const state = useViewState();
  const marks = useFallbackMarks();
  const operations = given ?? appOptimizerOperations(model);
  const { store } = model;

  return (
    <div class="optimizer-page">
      <div class="optimizer-field">
        <textarea
          {...fallbackPropsFor(marks, state.optimizerInput)}
          value={state.optimizerInput}
          placeholder={INPUT_PLACEHOLDER}
          aria-label="待优化的文案"
          onInput={(event) => store.set({ optimizerInput: textOf(event) })}
        />
      </div>
      <Actions operations={operations} busy={state.optimizerBusy} />
      {state.optimizerMessage !== '' && <p class="optimizer-message">{state.optimizerMessage}</p>}
      {state.optimizerOutput !== '' && (
        <div class="optimizer-result">
          <div class="optimizer-result-head">
            <strong>优化结果</strong>
            <button type="button" onClick={() => void operations.copyOptimizerText(store.get().optimizerOutput)}>
              <CopyIcon size={15} />
              复制
            </button>
          </div>
          <textarea
            {...fallbackPropsFor(marks, state.optimizerOutput, 'optimizer-result-body')}
            value={state.optimizerOutput}
            aria-label="优化结果"
            onInput={(event) => store.set({ optimizerOutput: textOf(event) })}
          />
        </div>
      )}
      <History entries={state.optimizerHistory} operations={operations} />
    </div>
  );
}
