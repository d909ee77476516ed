// Runs in Node and in Chromium alike: builds the catalogue both ways and times builds and searches.
import englishText from '../../ui/node_modules/emojibase-data/en/compact.json?raw';
import chineseText from '../../ui/node_modules/emojibase-data/zh/compact.json?raw';
import shortcodesText from '../../ui/node_modules/emojibase-data/en/shortcodes/emojibase.json?raw';
import { buildCatalogue } from '../../ui/catalogue/index';
import { assembleCatalogue } from '../../ui/catalogue/assemble';
import { buildRecordsFromDatasets } from '../../ui/catalogue/build-records';
import type { Catalogue, SearchOptions } from '../../ui/catalogue/types';
import { PREPARED_TABLE } from '../../ui/catalogue/generated/prepared-table-data';

/** The raw datasets shipped as they come, parsed and joined at start. */
function buildFromRawDatasets(): Catalogue {
  return assembleCatalogue(
    buildRecordsFromDatasets({
      english: JSON.parse(englishText),
      chinese: JSON.parse(chineseText),
      shortcodes: JSON.parse(shortcodesText),
    }),
  );
}

/** The prepared table with every category made, as after the idle-time preparation (start-up makes only the first). */
function buildWholeFromPreparedTable(): Catalogue {
  const catalogue = buildCatalogue(PREPARED_TABLE);
  while (catalogue.prepareNextGroup());
  return catalogue;
}

const APPROACHES = { raw: buildFromRawDatasets, prepared: buildWholeFromPreparedTable } as const;
type Approach = keyof typeof APPROACHES;

export const QUERIES = [
  '笑',
  'smile',
  '1F600',
  '1f600',
  ':joy:',
  'thumbs up',
  '\u{1F44D}',
  '中国',
  '旗',
  'facegrin',
  'hand wave',
  'GRINNING',
  'grinning_face',
  ':',
];

/** Queries that pinyin search answers; only the prepared table carries pinyin forms. */
export const PINYIN_QUERIES = ['xiao', 'xl', 'kaixin', 'aixin'];

export interface BenchResult {
  embeddedChars: Record<Approach, number>;
  build: Record<Approach, { firstMs: number; medianMs: number; minMs: number; runs: number; samplesMs: number[] }>;
  queries: { query: string; results: number; microseconds: Record<Approach, number> }[];
  /** Prepared table, pinyin search on and off; the first query also makes the pinyin lookup. */
  pinyin: {
    firstQueryMs: number;
    queries: { query: string; results: number; plainResults: number; microseconds: { on: number; off: number } }[];
  };
}

const minimum = (values: number[]) => Math.min(...values);

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
};

// Browsers coarsen performance.now(), so a query is timed over a batch long enough to swamp that.
function microsecondsPerQuery(catalogue: Catalogue, query: string, options?: SearchOptions): number {
  let batch = 1;
  for (;;) {
    const start = performance.now();
    for (let i = 0; i < batch; i++) catalogue.searchCatalogue(query, options);
    const elapsed = performance.now() - start;
    if (elapsed >= 20) break;
    batch *= 2;
  }
  const samples: number[] = [];
  for (let round = 0; round < 5; round++) {
    const start = performance.now();
    for (let i = 0; i < batch; i++) catalogue.searchCatalogue(query, options);
    samples.push(((performance.now() - start) * 1000) / batch);
  }
  // The fastest round is the least disturbed by other work on a shared machine.
  return minimum(samples);
}

function pinyinFigures(): BenchResult['pinyin'] {
  const fresh = buildWholeFromPreparedTable();
  const start = performance.now();
  fresh.searchCatalogue(PINYIN_QUERIES[0]!, { pinyin: true });
  const firstQueryMs = performance.now() - start;
  const on = { pinyin: true };
  const queries = PINYIN_QUERIES.map((query) => ({
    query,
    results: fresh.searchCatalogue(query, on).length,
    plainResults: fresh.searchCatalogue(query).length,
    microseconds: { on: microsecondsPerQuery(fresh, query, on), off: microsecondsPerQuery(fresh, query) },
  }));
  return { firstQueryMs, queries };
}

export function runCatalogueBench(buildRuns = 30): BenchResult {
  const approaches = Object.keys(APPROACHES) as Approach[];
  const times: Record<Approach, number[]> = { raw: [], prepared: [] };
  const built = {} as Record<Approach, Catalogue>;
  // Alternate the two so that warm-up and garbage collection weigh on both alike.
  for (let run = 0; run < buildRuns; run++) {
    for (const approach of run % 2 ? [...approaches].reverse() : approaches) {
      const start = performance.now();
      built[approach] = APPROACHES[approach]();
      times[approach].push(performance.now() - start);
    }
  }
  if (built.raw.records.length !== built.prepared.records.length) throw new Error('the two builds disagree');
  const build = Object.fromEntries(
    approaches.map((a) => [
      a,
      {
        firstMs: times[a][0]!,
        medianMs: median(times[a].slice(1)),
        minMs: minimum(times[a].slice(1)),
        runs: buildRuns,
        samplesMs: times[a],
      },
    ]),
  ) as BenchResult['build'];
  const queries = QUERIES.map((query) => {
    const results = built.prepared.searchCatalogue(query).length;
    if (built.raw.searchCatalogue(query).length !== results) throw new Error(`the two builds disagree on ${query}`);
    return {
      query,
      results,
      microseconds: {
        raw: microsecondsPerQuery(built.raw, query),
        prepared: microsecondsPerQuery(built.prepared, query),
      },
    };
  });
  return {
    embeddedChars: {
      raw: englishText.length + chineseText.length + shortcodesText.length,
      prepared: JSON.stringify(PREPARED_TABLE).length,
    },
    build,
    queries,
    pinyin: pinyinFigures(),
  };
}

(globalThis as { runCatalogueBench?: typeof runCatalogueBench }).runCatalogueBench = runCatalogueBench;
