// Stand-ins for the settings page until it is built; the optimizer page lives in ui/optimizer.
import { ArrowLeftIcon } from './icons';
import { useViewStore } from './context';

export function SettingsTitleBar() {
  const store = useViewStore();
  return (
    <div class="settings-titlebar">
      <button type="button" class="text-button" onClick={() => store.set({ page: 'emoji' })}>
        <ArrowLeftIcon size={18} />
        返回
      </button>
      <strong>设置</strong>
    </div>
  );
}

export function SettingsPage() {
  return <main class="settings-page" />;
}

export { OptimizerPage } from '../optimizer/OptimizerPage';
