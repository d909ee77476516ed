import './start-mark';
import { render } from 'preact';
import './style/index.css';
// Built on import with the first category made, so the first paint has what it shows.
import { catalogue, START_TABLE } from './catalogue';
import { loadLaterCategories } from './catalogue/later-loader';
import { afterFrames } from './scheduling/frames';
import { whenIdle } from './scheduling/idle';
import { startGlyphFallback } from './glyphs/start';
import { appStorage } from './views/state/app-storage';
import { MainView } from './views/shell/MainView';
import { createMainViewModel } from './views/state/model';

// Every module of the script has run (the catalogue is built); what follows is the first render.
performance.mark('glyphery:script-evaluated');
render(<MainView model={createMainViewModel(catalogue, appStorage)} />, document.getElementById('root')!);

// The categories not made yet are made one per idle moment after the first paint, so that
// neither scrolling nor the first search has to make them.
function prepareCatalogueWhenIdle() {
  const next = () => {
    if (catalogue.prepareNextGroup()) later();
  };
  const later = () => whenIdle(next, { fallbackDelay: 20 });
  later();
}

// Two frames after mounting, the first grid has been painted; the benchmark reads this mark.
// The other categories are read now; the views draw and search them as soon as they are in.
afterFrames(2, () => {
  performance.mark('glyphery:first-grid');
  void loadLaterCategories(catalogue, START_TABLE).then((failure) => {
    if (failure) console.error('the later categories did not load:', failure.error);
  });
  void catalogue.whenComplete().then(prepareCatalogueWhenIdle);
  void startGlyphFallback(catalogue);
});
