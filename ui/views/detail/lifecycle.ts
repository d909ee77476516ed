// The detail pane's timers run with the main view, not with the pane: the pane is taken away in
// the optimizer view and on the settings page, and its reveal and data load must outlive that.
import { useEffect } from 'preact/hooks';
import type { MainViewModel } from '../state/context';
import { startDetailReveal } from './reveal';
import { startAnimatedDataLoading } from './media/animated-loader';

export function useDetailLifecycle({ store, refs }: MainViewModel): void {
  useEffect(() => {
    const stopReveal = startDetailReveal({ store, refs });
    const stopLoading = startAnimatedDataLoading({ store });
    return () => {
      stopReveal();
      stopLoading();
    };
  }, []);
}
