// Figures from alternating measurements: each A is paired with the B taken next to it, so a
// pair shares the machine's momentary load and the ratio of a pair cancels most of it.

export function quantile(values, q) {
  if (!values.length) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  const at = (sorted.length - 1) * q;
  const low = Math.floor(at);
  const high = Math.ceil(at);
  return sorted[low] + (sorted[high] - sorted[low]) * (at - low);
}

export const median = (values) => quantile(values, 0.5);

/** Median of each side, and the median of the per-pair ratios A/B with their interquartile range. */
export function pairedRatio(a, b) {
  if (a.length !== b.length || !a.length) throw new Error(`unpaired samples (${a.length} vs ${b.length})`);
  const ratios = a.map((value, i) => value / b[i]);
  return {
    pairs: a.length,
    a: { median: median(a), max: Math.max(...a) },
    b: { median: median(b), max: Math.max(...b) },
    ratio: { median: median(ratios), p25: quantile(ratios, 0.25), p75: quantile(ratios, 0.75) },
  };
}

export const fmtMs = (ms) => (ms >= 100 ? ms.toFixed(0) : ms >= 10 ? ms.toFixed(1) : ms.toFixed(2));
export const fmtRatio = (r) => `${r.median.toFixed(2)}× (${r.p25.toFixed(2)}–${r.p75.toFixed(2)})`;
export const fmtMiB = (kib) => (kib / 1024).toFixed(1);
