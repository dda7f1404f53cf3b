/**
 * Row identifiers: UUID version 7 with a 12-bit counter, so identifiers made by one running
 * client sort strictly by creation, also when the clock stands still or steps back.
 */
export interface IdGeneratorSources {
  now: () => number;
  randomBytes: (length: number) => Uint8Array;
}

const counterLimit = 4096;

export function createIdGenerator(sources: IdGeneratorSources): () => string {
  let lastTimestamp = -1;
  let counter = 0;

  return function nextId(): string {
    let t = Math.floor(sources.now());
    if (t <= lastTimestamp) {
      t = lastTimestamp;
      counter = (counter + 1) % counterLimit;
      if (counter === 0) {
        lastTimestamp += 1;
        t = lastTimestamp;
      }
    } else {
      lastTimestamp = t;
      // A random start that is a multiple of 16 keeps room for 2063+ more ids in the same ms.
      const seed = sources.randomBytes(1)[0] ?? 0;
      counter = (seed & 0x7f) << 4;
    }
    return formatUuidV7(t, counter, sources.randomBytes(8));
  };
}

function formatUuidV7(timestamp: number, counter: number, random: Uint8Array): string {
  const bytes = new Uint8Array(16);
  let t = timestamp;
  for (let i = 5; i >= 0; i -= 1) {
    bytes[i] = t % 256;
    t = Math.floor(t / 256);
  }
  bytes[6] = 0x70 | ((counter >> 8) & 0x0f);
  bytes[7] = counter & 0xff;
  bytes[8] = 0x80 | ((random[0] ?? 0) & 0x3f);
  for (let i = 9; i < 16; i += 1) bytes[i] = random[i - 8] ?? 0;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

function cryptoRandomBytes(length: number): Uint8Array {
  return crypto.getRandomValues(new Uint8Array(length));
}

/** The process-wide generator; its two values are the only shared state of the data layer. */
export const newId: () => string = createIdGenerator({
  now: Date.now,
  randomBytes: cryptoRandomBytes,
});
