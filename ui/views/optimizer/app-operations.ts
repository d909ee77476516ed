// The optimizer operations of the running app: the real webhook, the main view's storage and the clipboards.
// One set per main view, made on first use, so the page itself stays free of wiring.
import { endpoints } from '../../endpoints';
import type { MainViewModel } from '../state/context';
import { readClipboardText } from './clipboard-read';
import { createOptimizerOperations, type OptimizerOperations } from './operations';
import { requestOptimization } from './webhook';

const operationsByModel = new WeakMap<MainViewModel, OptimizerOperations>();

export function appOptimizerOperations(model: MainViewModel): OptimizerOperations {
  let operations = operationsByModel.get(model);
  if (!operations) {
    operations = createOptimizerOperations({
      store: model.store,
      history: model.storage,
      requestOptimization: (text) =>
        requestOptimization((url, init) => fetch(url, init), endpoints.optimizerWebhookUrl, text),
      readClipboardText: () => readClipboardText(),
      copyText: model.actions.copyText,
      showToast: model.actions.showToast,
    });
    operationsByModel.set(model, operations);
  }
  return operations;
}
