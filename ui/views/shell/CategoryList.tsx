// The category view's list: every section with its title row, grids drawn lazily as they come
// within 700 px above or 900 px below the visible part, placeholders of the grid's height meanwhile.
// The first paint waits only for what is in view; the band is filled once that frame is painted.
// A grid the band brings in is drawn in steps over the next frames (EmojiGrid's `inSteps`), the
// rows nearest the view first, so that no frame of a scroll builds a whole category.
import { useLayoutEffect, useMemo, useRef } from 'preact/hooks';
import { afterFrames } from '../../scheduling/frames';
import { countText } from '../state/derived';
import { useViewModel, useViewState } from '../state/context';
import { EmojiGrid } from '../grid/EmojiGrid';
import { registerElement } from './register-element';
import { LAZY_MARGIN_ABOVE, LAZY_MARGIN_BELOW, sectionsInLazyBand } from '../state/scroll-geometry';

export function CategoryList() {
  const { store, refs, actions, sections, gridFocus, catalogue } = useViewModel();
  // Redrawn when the later categories arrive: a category asked for before then is drawn at once.
  const { renderedCategories, skinTone, catalogueComplete } = useViewState();
  const listRef = useRef<HTMLDivElement>(null);
  const geometryCheck = useRef<() => void>(() => {});
  // Categories the band drew first; those drawn for the first screen, a jump or a key are drawn whole.
  const drawnInSteps = useRef(new Set<string>());

  // The keyboard moves through all nine categories; one still drawn as a placeholder is drawn first.
  const run = useMemo(
    () => ({
      keys: sections.map((section) => section.key),
      counts: sections.map((section) => section.count),
      prepare: (key: string) => actions.markCategoriesRendered([key]),
      entryKey: () => store.get().activeId,
    }),
    [sections],
  );
  useLayoutEffect(() => {
    gridFocus.setRun(run);
    return () => gridFocus.setRun(null);
  }, [run]);

  // Attached while this list exists; a list built anew (after settings or the optimizer) attaches again.
  useLayoutEffect(() => {
    const list = listRef.current!;
    refs.listElement = list;
    const detach: (() => void)[] = [];
    const listen = (target: EventTarget, type: string, handler: () => void) => {
      target.addEventListener(type, handler, { passive: true });
      detach.push(() => target.removeEventListener(type, handler));
    };

    // A rail jump's scroll is over once the user takes the list over or its scrolling ends
    // (where the engine reports that); until then its scroll events do not run the scroll test.
    for (const type of ['wheel', 'touchstart', 'pointerdown', 'keydown', 'scrollend'])
      listen(list, type, actions.endJumpScroll);

    const measureWidth = () => store.set({ listWidth: list.clientWidth });
    measureWidth();
    if (typeof ResizeObserver === 'function') {
      const resizeObserver = new ResizeObserver(measureWidth);
      resizeObserver.observe(list);
      detach.push(() => resizeObserver.disconnect());
    } else {
      listen(window, 'resize', measureWidth);
    }

    const bandReached = (keys: readonly string[]) => {
      const rendered = store.get().renderedCategories;
      for (const key of keys) if (!rendered.has(key)) drawnInSteps.current.add(key);
      actions.markCategoriesRendered(keys);
    };
    const check = (marginAbove = LAZY_MARGIN_ABOVE, marginBelow = LAZY_MARGIN_BELOW) => {
      const spans: [string, DOMRect][] = [];
      for (const [key, element] of refs.sectionElements) {
        if (list.contains(element)) spans.push([key, element.getBoundingClientRect()]);
      }
      const keys = sectionsInLazyBand(list.getBoundingClientRect(), spans, marginAbove, marginBelow);
      if (marginBelow > 0) bandReached(keys);
      else actions.markCategoriesRendered(keys);
    };
    // Until the band starts, only sections in view are drawn.
    geometryCheck.current = () => check(0, 0);

    const watchBand = () => {
      if (typeof IntersectionObserver === 'function') {
        const observer = new IntersectionObserver(
          (entries) => {
            const keys = entries
              .filter((entry) => entry.isIntersecting)
              .map((entry) => (entry.target as HTMLElement).dataset.groupId ?? '')
              .filter((key) => key !== '');
            bandReached(keys);
          },
          { root: list, rootMargin: `${LAZY_MARGIN_ABOVE}px 0px ${LAZY_MARGIN_BELOW}px 0px`, threshold: 0 },
        );
        for (const element of list.querySelectorAll('.emoji-category-section')) observer.observe(element);
        detach.push(() => observer.disconnect());
      } else {
        listen(list, 'scroll', () => check());
        listen(window, 'resize', () => check());
      }
    };

    // The band is out of view: drawing it before the first paint would only hold that paint back.
    // It starts after the frame that paints the list (two frame callbacks, then a task).
    let timer: ReturnType<typeof setTimeout> | undefined;
    const cancelFrames = afterFrames(2, () => {
      timer = setTimeout(() => {
        timer = undefined;
        geometryCheck.current = () => check();
        watchBand();
        check();
      });
    });
    detach.push(() => {
      cancelFrames();
      if (timer !== undefined) clearTimeout(timer);
    });

    return () => {
      for (const undo of detach) undo();
      geometryCheck.current = () => {};
      if (refs.listElement === list) refs.listElement = null;
    };
  }, []);

  // Runs on attaching and after every growth, so a section pushed into range by a grid's
  // change of height is drawn without waiting for a scroll.
  useLayoutEffect(() => geometryCheck.current(), [renderedCategories, catalogueComplete]);

  return (
    <div class="emoji-list" ref={listRef} onScroll={actions.syncActiveFromScroll}>
      {sections.map((section) => (
        <section
          key={section.key}
          class="emoji-category-section"
          data-group-id={section.key}
          ref={registerElement(refs.sectionElements, section.key)}
        >
          <div class="emoji-category-title">
            <strong>{`${section.icon} ${section.label}`}</strong>
            <span>{countText(section.count)}</span>
          </div>
          {renderedCategories.has(section.key) && catalogue.hasGroup(section.group) ? (
            <EmojiGrid
              records={section.records}
              onSelect={actions.selectEmoji}
              gridKey={section.key}
              label={section.label}
              focus={gridFocus}
              skinTone={skinTone}
              inSteps={drawnInSteps.current.has(section.key)}
              placeholderHeight={
                drawnInSteps.current.has(section.key) ? actions.placeholderHeight(section.count) : undefined
              }
            />
          ) : (
            <div
              class="emoji-grid-placeholder"
              data-placeholder-group={section.key}
              aria-hidden="true"
              style={{ minHeight: `${actions.placeholderHeight(section.count)}px` }}
            />
          )}
        </section>
      ))}
    </div>
  );
}
