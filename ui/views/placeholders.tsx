// Where the main view finds its sub-pages: the settings page and the optimizer page.
export { SettingsPage, SettingsTitleBar } from './settings/SettingsPage';
export { OptimizerPage } from '../optimizer/OptimizerPage';
