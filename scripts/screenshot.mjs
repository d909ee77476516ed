// Opens the real window under a private Xvfb, waits until the interface has painted its
// first emoji grid, saves a screenshot and closes the window. Used by `make run` when
// there is no display.
import { resolve } from 'node:path';
import { AppSession, makeProfile, repoRoot, startXvfb, waitFor } from '../ui/app-tests/harness.mjs';

const output = resolve(process.argv[2] ?? `${repoRoot}/build/screenshot.png`);
const display = await startXvfb();
let app;
try {
  app = await AppSession.start(display, makeProfile());
  await waitFor(() => app.execute(`return document.querySelector('.emoji-cell') !== null`), 60000);
  // Two animation frames: the first grid is on screen, not only in the tree.
  await app.executeAsync(`await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`);
  await app.screenshot(output);
  console.log(`screenshot saved to ${output}`);
} finally {
  await app?.close();
  await display.stop();
}
