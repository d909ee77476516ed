// For tests: the detail pane alone, under a model's contexts, following its store, and an element
// to render it into.
import { render } from 'preact';
import { useEffect, useState } from 'preact/hooks';
import { afterEach, beforeEach } from 'vitest';
import { ModelContext, StateContext, type MainViewModel } from '../../state/context';
import { DetailPane } from '../DetailPane';

export function PaneHost({ model }: { model: MainViewModel }) {
  const [state, setState] = useState(model.store.get());
  useEffect(() => model.store.subscribe((next) => setState(next)), []);
  return (
    <ModelContext.Provider value={model}>
      <StateContext.Provider value={state}>
        <DetailPane />
      </StateContext.Provider>
    </ModelContext.Provider>
  );
}

/** A fresh element in the document for each test of the calling suite, emptied and removed after it. */
export function rootPerTest(): () => HTMLElement {
  let root: HTMLElement;
  beforeEach(() => {
    root = document.createElement('div');
    document.body.append(root);
  });
  afterEach(() => {
    render(null, root);
    root.remove();
  });
  return () => root;
}
