// Work that waits for display frames. A frame callback runs just before that frame is painted, so
// a task given two frames runs once the next frame is on screen.

/** Runs the task from the `count`-th display frame from now; yields the function that cancels it. */
export function afterFrames(count: number, task: () => void): () => void {
  let frame: number | null = null;
  const step = (left: number) => {
    if (left === 0) {
      frame = null;
      task();
    } else {
      frame = requestAnimationFrame(() => step(left - 1));
    }
  };
  step(count);
  return () => {
    if (frame !== null) cancelAnimationFrame(frame);
    frame = null;
  };
}

/** Resolves from the `count`-th display frame from now. */
export function waitAnimationFrames(count: number): Promise<void> {
  return new Promise((resolve) => void afterFrames(count, resolve));
}
