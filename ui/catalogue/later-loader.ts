// Reads the later categories' data file into the start catalogue, once the first screen is painted.
import type { GrowingCatalogue } from './assemble';
import { addLaterTable } from './build';
import { laterTableProblem, type LaterTable, type StartTable } from './split-table';

/** Where the interface serves the later table (scripts/gen-catalogue.mjs writes it). */
export const LATER_TABLE_PATH = '/data/catalogue-later.json';
/** Set once the catalogue is complete, for the benchmark's timeline. */
export const LATER_TABLE_MARK = 'glyphery:catalogue-complete';

export type FetchJson = (url: string) => Promise<{ ok: boolean; status: number; json(): Promise<unknown> }>;

/** Completes the catalogue; an error text when the file is missing or is not this start's. */
export async function loadLaterCategories(
  catalogue: GrowingCatalogue,
  start: StartTable,
  fetchJson: FetchJson = (url) => fetch(url, { headers: { Accept: 'application/json' } }),
): Promise<{ error: string } | null> {
  try {
    const response = await fetchJson(LATER_TABLE_PATH);
    if (!response.ok) return { error: `catalogue_later_http_${response.status}` };
    const data = await response.json();
    const problem = laterTableProblem(start, data);
    if (problem) return { error: problem };
    addLaterTable(catalogue, start, data as LaterTable);
    performance.mark(LATER_TABLE_MARK);
    return null;
  } catch (error) {
    return { error: error instanceof Error ? error.message : String(error) };
  }
}
