/**
 * Statement bytes to text. Banks in Russia and Belarus still export in Windows-1251; any file
 * that is not valid UTF-8 is taken to be that.
 */

export function decodeStatementBytes(bytes: Uint8Array): string {
  try {
    // Fatal: a lone invalid byte must send the whole file to Windows-1251 rather than turn into
    // a replacement character inside an otherwise readable UTF-8 text.
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("windows-1251").decode(bytes);
  }
}
