// Free text that may hold emoji (toasts, optimizer results): the graphemes marked to draw from the
// bundled font are wrapped in a marked span. Copying still copies the plain text.
import { useEffect, useState } from 'preact/hooks';
import { FALLBACK_CLASS, fallbackMarks } from './fallback-marks';

/** Renders again when new marks arrive while the text is shown. */
export function useFallbackMarks() {
  const marks = fallbackMarks();
  const [, setVersion] = useState(0);
  useEffect(() => marks.subscribe(() => setVersion((version) => version + 1)), [marks]);
  return marks;
}

export function GlyphText({ text }: { text: string }) {
  const marks = useFallbackMarks();
  return (
    <>
      {marks.segments(text).map((segment, index) =>
        segment.fallback ? (
          <span key={index} class={FALLBACK_CLASS} data-glyph={segment.text}>
            {segment.text}
          </span>
        ) : (
          segment.text
        ),
      )}
    </>
  );
}
