import { describe, expect, it } from "vitest";
import { guessSeparator, parseCsv } from "./csv";
import { decodeStatementBytes } from "./decode";
import { encodeWindows1251 } from "./testing";

describe("parseCsv", () => {
  it.each([
    [
      "semicolons, CRLF, BOM",
      "\uFEFFa;b\r\n1;2\r\n",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    [
      "tabs, bare CR",
      "a\tb\r1\t2",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    [
      "commas, LF",
      "a,b\n1,2\n",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    [
      "quoted separators, breaks and doubled quotes",
      'x;"a;b\r\nc";"say ""hi"""\n',
      [["x", "a;b\r\nc", 'say "hi"']],
    ],
    [
      "cells trimmed, blank rows dropped",
      " a ; b \n ; \n\n1;2",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    ["a quote inside an unquoted cell stays", 'ООО "Ромашка";5', [['ООО "Ромашка"', "5"]]],
    [
      "missing last line break, empty last cell",
      "a;b;\n1;2;",
      [
        ["a", "b", ""],
        ["1", "2", ""],
      ],
    ],
  ])("%s", (_name, text, rows) => {
    expect(parseCsv(text)).toEqual(rows);
  });

  it("picks the separator that occurs most in the first ten lines, ties to ; then tab", () => {
    expect(guessSeparator("a,b;c,d")).toBe(",");
    expect(guessSeparator("a,b;c")).toBe(";");
    expect(guessSeparator("a\tb,c")).toBe("\t");
    expect(guessSeparator("plain")).toBe(";");
    // Commas in amounts further down do not outvote the header's semicolons.
    const late = ["a;b;c", ...Array<string>(9).fill("x;y;z"), "1,5,6,7,8,9,0,1,2,3,4,5"].join("\n");
    expect(guessSeparator(late)).toBe(";");
  });
});

describe("decodeStatementBytes", () => {
  it("reads UTF-8, and Windows-1251 when the bytes are not UTF-8", () => {
    expect(decodeStatementBytes(new TextEncoder().encode("Дата;Сумма"))).toBe("Дата;Сумма");
    expect(decodeStatementBytes(encodeWindows1251("Дата;Сумма;Ёлка №1"))).toBe(
      "Дата;Сумма;Ёлка №1",
    );
  });
});

/** Mulberry32: a small seeded generator, so a failing case can be replayed from its seed. */
function generator(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n: number) => Math.floor(next() * n);
  const pick = <T>(items: readonly T[]): T => items[int(items.length)] as T;
  return { int, pick };
}

const SEPARATORS = [";", "\t", ","] as const;
const ENDINGS = ["\n", "\r\n", "\r"] as const;
/** Windows-1251 has no ₽ or emoji; UTF-8 files get them as well. */
const PLAIN_1251 = "abcXYZ019 .-Дата сумма Ёё№".split("");
const PLAIN_UTF8 = [...PLAIN_1251, "₽", "zł", "😀"];
const SPECIAL = ['"', "\n", "\r", "\r\n", " "];

describe("parseCsv over generated statements", () => {
  it("reads back every table it is given, whatever the separator, quoting, endings or encoding", () => {
    for (let seed = 1; seed <= 300; seed++) {
      const random = generator(seed);
      const separator = random.pick(SEPARATORS);
      const ending = random.pick(ENDINGS);
      const windows1251 = random.int(2) === 0;
      const plain = windows1251 ? PLAIN_1251 : PLAIN_UTF8;
      const columns = 2 + random.int(4);
      const cell = () => {
        let text = "";
        for (let n = random.int(8); n > 0; n--) {
          const r = random.int(10);
          text += r === 0 ? random.pick(SPECIAL) : r === 1 ? separator : random.pick(plain);
        }
        return text;
      };
      const table = Array.from({ length: 1 + random.int(12) }, () =>
        Array.from({ length: columns }, cell),
      );
      // The header of separated words guarantees the separator wins the count, as in real files.
      table.unshift(Array.from({ length: columns }, (_, i) => `h${i}`));
      const quoteAll = random.int(2) === 0;
      const write = (text: string) =>
        quoteAll || /[";\t,\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
      let csv = table.map((row) => row.map(write).join(separator)).join(ending);
      if (random.int(2) === 0) csv += ending;
      if (random.int(3) === 0) csv = `\uFEFF${csv}`;
      const bytes = windows1251
        ? encodeWindows1251(csv.replace("\uFEFF", ""))
        : new TextEncoder().encode(csv);
      const expected = table
        .map((row) => row.map((text) => text.trim()))
        .filter((row) => row.some((text) => text !== ""));
      const actual = parseCsv(decodeStatementBytes(bytes));
      expect(actual, `seed ${seed}`).toEqual(expected);
    }
  });
});
