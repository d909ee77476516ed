// Which face of the bundled emoji font draws a sequence. The font comes in chunks by Emoji version
// (scripts/gen-emoji-fallback.mjs), one face each, so that a system loads only what it lacks; a
// style sheet cannot send a ligature to a face by its code points (sequences of different versions
// share them), so the marks name the face by this map. It is a small asset fetched with the
// detection, after the first grid: the first paint's script does not carry it.

export const CHUNK_MAP_PATH = '/data/emoji-fallback-chunks.json';

/** The custom property that names the sequence's face in the engine's form; undefined for a sequence the font does not carry. */
export type ChunkLookup = (sequence: string) => string | undefined;

// The name goes into a style rule as it is: nothing but a custom property of the bundled font's.
const CHUNK_VARIABLE = /^--emoji-fallback-[a-z0-9-]+$/;

/** The map as the build writes it ({ chunks: [{ variable, sequences }] }); null when it has another shape. */
export function parseChunkMap(data: unknown): ChunkLookup | null {
  const chunks = (data as { chunks?: unknown } | null)?.chunks;
  if (!Array.isArray(chunks)) return null;
  const variables = new Map<string, string>();
  for (const chunk of chunks as { variable?: unknown; sequences?: unknown }[]) {
    const { variable, sequences } = chunk ?? {};
    if (typeof variable !== 'string' || !CHUNK_VARIABLE.test(variable) || !Array.isArray(sequences)) return null;
    for (const sequence of sequences) {
      if (typeof sequence !== 'string') return null;
      variables.set(sequence, variable);
    }
  }
  return (sequence) => variables.get(sequence);
}

export type FetchJson = (url: string) => Promise<{ ok: boolean; status: number; json(): Promise<unknown> }>;

/** The map, or an error: without it the marks name every chunk, as one face would be named. */
export async function loadChunkMap(
  fetchJson: FetchJson = (url) => fetch(url, { headers: { Accept: 'application/json' } }),
): Promise<{ lookup: ChunkLookup } | { error: string }> {
  try {
    const response = await fetchJson(CHUNK_MAP_PATH);
    if (!response.ok) return { error: `emoji_fallback_chunks_http_${response.status}` };
    const lookup = parseChunkMap(await response.json());
    return lookup ? { lookup } : { error: 'invalid_emoji_fallback_chunks' };
  } catch (error) {
    return { error: error instanceof Error ? error.message : String(error) };
  }
}
