/**
 * Windows-1251 bytes for test statements: the platform decodes this code page but has no
 * encoder for it. Covers ASCII and the Russian alphabet, which is all the samples use.
 */
export function encodeWindows1251(text: string): Uint8Array {
  const bytes: number[] = [];
  for (const character of text) {
    const code = character.codePointAt(0) ?? 0;
    if (code < 0x80) bytes.push(code);
    else if (code >= 0x410 && code <= 0x44f) bytes.push(code - 0x410 + 0xc0);
    else if (code === 0x401) bytes.push(0xa8);
    else if (code === 0x451) bytes.push(0xb8);
    else if (code === 0x2116) bytes.push(0xb9);
    else throw new Error(`no Windows-1251 byte for ${character}`);
  }
  return Uint8Array.from(bytes);
}
