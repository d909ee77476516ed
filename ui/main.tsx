import { render } from 'preact';
import './style/index.css';
// Built on import, so the first paint already has every category.
import { catalogue } from './catalogue';
import { appStorage } from './views/app-storage';
import { MainView } from './views/MainView';
import { createMainViewModel } from './views/model';

render(<MainView model={createMainViewModel(catalogue, appStorage)} />, document.getElementById('root')!);
// Two frames after mounting, the first grid has been painted; the benchmark reads this mark.
requestAnimationFrame(() => requestAnimationFrame(() => performance.mark('glyphery:first-grid')));
