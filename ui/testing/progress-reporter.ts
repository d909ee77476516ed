// Keeps a file naming the test files and tests running right now, so a run stopped from outside
// (a suite's time limit in scripts/test.sh) can say where it hung. Off unless the file is named.
import { writeFileSync } from 'node:fs';
import type { Reporter, TestCase, TestModule } from 'vitest/node';

export default class ProgressReporter implements Reporter {
  private readonly running = new Map<string, string>();
  private readonly file = process.env.GLYPHERY_TEST_PROGRESS;

  onTestModuleStart(module: TestModule): void {
    this.mark(module.id, `file ${module.relativeModuleId}`);
  }

  onTestModuleEnd(module: TestModule): void {
    this.unmark(module.id);
  }

  onTestCaseReady(test: TestCase): void {
    this.mark(test.id, `test ${test.module.relativeModuleId} > ${test.fullName}`);
  }

  onTestCaseResult(test: TestCase): void {
    this.unmark(test.id);
  }

  private mark(id: string, what: string): void {
    this.running.set(id, what);
    this.write();
  }

  private unmark(id: string): void {
    this.running.delete(id);
    this.write();
  }

  private write(): void {
    if (!this.file) return;
    const lines = [...this.running.values()];
    writeFileSync(this.file, lines.length > 0 ? `${lines.join('\n')}\n` : '');
  }
}
