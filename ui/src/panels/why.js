// Why some candidates were skipped, for the messages of New ideas and More
// like this: the selection's non-zero counts, each in words.

const WHY = Object.freeze([
  ['muddy', (n) => `${n} muddy`],
  ['similar', (n) => `${n} too similar`],
  ['repetitive', (n) => `${n} repetitive`],
  ['busy', (n) => `${n} too busy`],
  ['jumpy', (n) => `${n} with awkward leaps`],
  ['ending', (n) => (n === 1 ? '1 with a weak ending' : `${n} with weak endings`)],
]);

/** Why some candidates were skipped: " Skipped …." or ''. */
export function whyText(result) {
  const why = result && result.why ? result.why : {};
  const parts = WHY.filter(([k]) => Number(why[k]) > 0).map(([k, f]) => f(Number(why[k])));
  return parts.length ? ` Skipped ${parts.join(', ')}.` : '';
}

