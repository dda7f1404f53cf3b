import { createCipheriv, pbkdf2Sync } from "node:crypto";
import { describe, expect, it } from "vitest";
import {
  base64ToBytes,
  BlobDecryptError,
  bytesToBase64,
  createSyncCipher,
  newKeyId,
  newSyncKey,
  parseStoredKey,
  storedKeyText,
  unwrapSyncKey,
  WrongSyncPasswordError,
  wrapSyncKey,
} from "./syncCrypto";

const hex = (bytes: Uint8Array) => Buffer.from(bytes).toString("hex");
const fromHex = (text: string) => new Uint8Array(Buffer.from(text, "hex"));
/** Hands out the given bytes in order, as the random source would. */
const fixedRandom = (...chunks: string[]) => {
  const queue = chunks.map(fromHex);
  return (count: number) => {
    const next = queue.shift();
    if (!next || next.length !== count) throw new Error(`unexpected request for ${count} bytes`);
    return next;
  };
};
const ZERO_KEY = bytesToBase64(new Uint8Array(32));
const ZERO_NONCE = "00".repeat(12);

describe("blobs", () => {
  it.each([
    // AES-256-GCM test cases 13 and 14 of the GCM submission: zero key, zero nonce.
    ["", "530f8afbc74536b9a963b4f1c4cb738b"],
    ["00".repeat(16), "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"],
  ])("seal as nonce ‖ ciphertext ‖ tag (plaintext %s)", async (plainHex, sealedHex) => {
    const cipher = await createSyncCipher(ZERO_KEY, fixedRandom(ZERO_NONCE));
    const plain = new TextDecoder().decode(fromHex(plainHex));
    const blob = await cipher.encrypt(plain);
    expect(hex(base64ToBytes(blob))).toBe(ZERO_NONCE + sealedHex);
    expect(await cipher.decrypt(blob)).toBe(plain);
  });

  it("open what another AES-GCM implementation sealed, and refuse a changed byte or another key", async () => {
    const key = new Uint8Array(32).map((_, i) => i);
    const nonce = new Uint8Array(12).fill(7);
    const text =
      JSON.stringify([{ t: "goals", k: ["g1"], r: null, ts: "2026-01-31T09:05:00.123Z" }]) + "ünï";
    const node = createCipheriv("aes-256-gcm", key, nonce);
    const sealed = Buffer.concat([
      nonce,
      node.update(text, "utf8"),
      node.final(),
      node.getAuthTag(),
    ]);
    const cipher = await createSyncCipher(bytesToBase64(key));
    expect(await cipher.decrypt(sealed.toString("base64"))).toBe(text);

    const tampered = Buffer.from(sealed);
    tampered[20]! ^= 1;
    await expect(cipher.decrypt(tampered.toString("base64"))).rejects.toBeInstanceOf(
      BlobDecryptError,
    );
    const other = await createSyncCipher(ZERO_KEY);
    await expect(other.decrypt(sealed.toString("base64"))).rejects.toBeInstanceOf(BlobDecryptError);
    await expect(cipher.decrypt("not base64!")).rejects.toBeInstanceOf(BlobDecryptError);
    await expect(cipher.decrypt("AAAA")).rejects.toBeInstanceOf(BlobDecryptError);
  });
});

describe("keys", () => {
  it("are 32 random bytes with an identifier of 14 characters free of + / =", () => {
    const key = newSyncKey();
    expect(key.key).toHaveLength(44);
    expect(base64ToBytes(key.key)).toHaveLength(32);
    expect(newKeyId(fixedRandom("fbffbf" + "00".repeat(6)))).toBe("k-xxxxAAAAAAAA");
    expect(key.keyId).toMatch(/^k-[A-Za-z0-9x]{12}$/);
  });

  it("round-trip through the stored text; a damaged entry reads as none", () => {
    const key = newSyncKey();
    expect(parseStoredKey(storedKeyText(key))).toEqual(key);
    for (const damaged of [null, "", "{", '{"key":"abc","keyId":"k-1"}', '{"key":1}']) {
      expect(parseStoredKey(damaged)).toBeNull();
    }
  });

  it("wrap under PBKDF2-HMAC-SHA-256 and AES-GCM, as another implementation derives it", async () => {
    const key = newSyncKey();
    const salt = "0f".repeat(16);
    const wrapped = await wrapSyncKey(key, "correct horse", {
      iterations: 1000,
      random: fixedRandom(salt, ZERO_NONCE),
    });
    expect(wrapped).toMatchObject({
      iterations: 1000,
      key_id: key.keyId,
      salt: bytesToBase64(fromHex(salt)),
    });
    const derived = pbkdf2Sync("correct horse", fromHex(salt), 1000, 32, "sha256");
    const node = createCipheriv("aes-256-gcm", derived, fromHex(ZERO_NONCE));
    const expected = Buffer.concat([
      fromHex(ZERO_NONCE),
      node.update(base64ToBytes(key.key)),
      node.final(),
      node.getAuthTag(),
    ]);
    expect(wrapped.wrapped).toBe(expected.toString("base64"));
    expect(await unwrapSyncKey(wrapped, "correct horse")).toBe(key.key);
  });

  it("use 600000 iterations by default; a wrong password or damaged escrow is a wrong password", async () => {
    const key = newSyncKey();
    const wrapped = await wrapSyncKey(key, "long enough");
    expect(wrapped.iterations).toBe(600_000);
    expect(await unwrapSyncKey(wrapped, "long enough")).toBe(key.key);
    const cases = [
      { ...wrapped, iterations: 1000 },
      { ...wrapped, salt: "***" },
      { ...wrapped, iterations: 0 },
    ];
    await expect(unwrapSyncKey(wrapped, "long enougH")).rejects.toBeInstanceOf(
      WrongSyncPasswordError,
    );
    for (const damaged of cases) {
      await expect(unwrapSyncKey(damaged, "long enough")).rejects.toBeInstanceOf(
        WrongSyncPasswordError,
      );
    }
  });
});
