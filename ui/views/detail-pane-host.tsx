// For tests: the detail pane alone, under a model's contexts, following its store.
import { useEffect, useState } from 'preact/hooks';
import { ModelContext, StateContext, type MainViewModel } from './context';
import { DetailPane } from './DetailPane';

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
