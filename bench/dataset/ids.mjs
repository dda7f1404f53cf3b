// Row identifiers as the interface makes them: UUID version 7 (48-bit millisecond clock, then
// random bits), so generated rows sort in time order in the primary-key index like real ones.
const hex = (value, digits) => value.toString(16).padStart(digits, "0");

export function createIdSource(random) {
  return function newId(ms) {
    const time = hex(Math.floor(ms), 12);
    const r = () => random.int(0, 0xffff);
    return [
      time.slice(0, 8),
      time.slice(8, 12),
      `7${hex(r() & 0xfff, 3)}`,
      hex(0x8000 | (r() & 0x3fff), 4),
      hex(r(), 4) + hex(r(), 4) + hex(r(), 4),
    ].join("-");
  };
}
