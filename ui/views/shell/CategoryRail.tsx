// One button per category; the active category stays marked during a search too.
import { useViewModel, useViewState } from '../state/context';
import { registerElement } from './register-element';

export function CategoryRail() {
  const { refs, actions, sections } = useViewModel();
  const { activeId } = useViewState();
  return (
    <nav class="category-rail" aria-label="表情分类">
      {sections.map((section) => (
        <button
          key={section.key}
          type="button"
          class={activeId === section.key ? 'active' : undefined}
          ref={registerElement(refs.tabElements, section.key)}
          onClick={() => void actions.jumpToCategory(section.key)}
        >
          <span class="category-label">
            <span class="category-icon">
              <span data-glyph={section.icon}>{section.icon}</span>
            </span>
            {section.label}
          </span>
        </button>
      ))}
    </nav>
  );
}
