import { runCommand, type Display } from './harness.mjs';

// The test's own X server as the tests look at it from outside the app: windows and input.

/** xdotool against `display`; its standard output. */
export function xdotool(display: Display, ...args: string[]): string {
  return runCommand('xdotool', args, { env: { ...process.env, DISPLAY: display.display }, encoding: 'utf8' });
}

/** The visible windows whose name matches `name` (a regular expression), ids in stacking order. */
export function visibleWindows(display: Display, name = 'Glyphery'): string[] {
  try {
    return xdotool(display, 'search', '--onlyvisible', '--name', name)
      .split('\n')
      .filter((id) => id !== '');
  } catch {
    return []; // xdotool fails its search while there are none
  }
}
