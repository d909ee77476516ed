import { render } from 'preact';
import './style/index.css';

function App() {
  return <div class="app-shell">Glyphery</div>;
}

render(<App />, document.getElementById('root')!);
