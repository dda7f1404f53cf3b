import { t } from "@shell/i18n/translate";

/**
 * The device-sync key and the blobs it seals. Everything goes through the platform's Web Crypto:
 * AES-256-GCM with a 12-byte random nonce and a 16-byte tag, and PBKDF2-HMAC-SHA-256 for the
 * password that wraps the key on the server. Wire forms are standard Base64 with padding of
 * nonce ‖ ciphertext ‖ tag; the server only ever sees these and the salt.
 */

export const WRAP_ITERATIONS = 600_000;
export const MIN_SYNC_PASSWORD = 8;

const NONCE_BYTES = 12;
const TAG_BYTES = 16;
const KEY_BYTES = 32;
const SALT_BYTES = 16;

/** Fills a fresh array with random bytes; tests pass a fixed source. */
export type RandomBytes = (count: number) => Uint8Array;

export const randomBytes: RandomBytes = (count) =>
  globalThis.crypto.getRandomValues(new Uint8Array(count));

function subtle(): SubtleCrypto {
  const api = globalThis.crypto?.subtle;
  // Missing only outside a secure context: the window's scheme is registered as secure.
  if (!api) throw new Error("Web Crypto (crypto.subtle) is not available");
  return api;
}

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

const base64Text = /^(?:[A-Za-z0-9+/]{4})*(?:[A-Za-z0-9+/]{2}==|[A-Za-z0-9+/]{3}=)?$/;

/** Strict standard Base64 with padding; anything else is refused. */
export function base64ToBytes(text: string): Uint8Array {
  if (!base64Text.test(text)) throw new Error("not standard Base64");
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

/** The key as this device keeps it (JSON in the credential store). */
export interface SyncKey {
  key: string;
  keyId: string;
}

export function newKeyId(random: RandomBytes = randomBytes): string {
  return `k-${bytesToBase64(random(9)).replace(/[+/=]/g, "x")}`;
}

export function newSyncKey(random: RandomBytes = randomBytes): SyncKey {
  return { key: bytesToBase64(random(KEY_BYTES)), keyId: newKeyId(random) };
}

export function storedKeyText(key: SyncKey): string {
  return JSON.stringify({ key: key.key, keyId: key.keyId });
}

/** The stored text as a key, or null when it is not one (a damaged entry counts as none). */
export function parseStoredKey(text: string | null): SyncKey | null {
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    if (value === null || typeof value !== "object") return null;
    const { key, keyId } = value as Record<string, unknown>;
    if (typeof key !== "string" || typeof keyId !== "string") return null;
    if (base64ToBytes(key).length !== KEY_BYTES) return null;
    return { key, keyId };
  } catch {
    return null;
  }
}

function importAesKey(raw: Uint8Array): Promise<CryptoKey> {
  return subtle().importKey("raw", raw as BufferSource, { name: "AES-GCM" }, false, [
    "encrypt",
    "decrypt",
  ]);
}

async function seal(key: CryptoKey, plain: Uint8Array, random: RandomBytes): Promise<string> {
  const nonce = random(NONCE_BYTES);
  const sealed = new Uint8Array(
    await subtle().encrypt(
      { name: "AES-GCM", iv: nonce as BufferSource },
      key,
      plain as BufferSource,
    ),
  );
  const out = new Uint8Array(NONCE_BYTES + sealed.length);
  out.set(nonce, 0);
  out.set(sealed, NONCE_BYTES);
  return bytesToBase64(out);
}

async function open(key: CryptoKey, blob: string): Promise<Uint8Array> {
  const bytes = base64ToBytes(blob);
  if (bytes.length < NONCE_BYTES + TAG_BYTES) throw new Error("the blob is too short");
  const plain = await subtle().decrypt(
    { name: "AES-GCM", iv: bytes.subarray(0, NONCE_BYTES) as BufferSource },
    key,
    bytes.subarray(NONCE_BYTES) as BufferSource,
  );
  return new Uint8Array(plain);
}

/** Seals and opens the blobs of the wire format with the sync key. */
export interface SyncCipher {
  encrypt(text: string): Promise<string>;
  decrypt(blob: string): Promise<string>;
}

export class BlobDecryptError extends Error {
  constructor(detail: string) {
    super(`A sync record could not be decrypted: ${detail}`);
    this.name = "BlobDecryptError";
  }
}

export async function createSyncCipher(
  keyBase64: string,
  random: RandomBytes = randomBytes,
): Promise<SyncCipher> {
  const raw = base64ToBytes(keyBase64);
  if (raw.length !== KEY_BYTES) throw new Error("the sync key is not 32 bytes");
  const key = await importAesKey(raw);
  const encoder = new TextEncoder();
  const decoder = new TextDecoder("utf-8", { fatal: true });
  return {
    encrypt: (text) => seal(key, encoder.encode(text), random),
    async decrypt(blob) {
      try {
        return decoder.decode(await open(key, blob));
      } catch (failure) {
        throw new BlobDecryptError(failure instanceof Error ? failure.message : String(failure));
      }
    },
  };
}

/** The password does not open the key held by the server. */
export class WrongSyncPasswordError extends Error {
  constructor() {
    super(t("devsync.wrongPassword"));
    this.name = "WrongSyncPasswordError";
  }
}

/** The key as the server holds it: sealed under a key derived from the sync password. */
export interface WrappedKey {
  wrapped: string;
  salt: string;
  iterations: number;
  key_id: string;
}

async function wrappingKey(password: string, salt: Uint8Array, iterations: number) {
  const material = await subtle().importKey(
    "raw",
    new TextEncoder().encode(password) as BufferSource,
    "PBKDF2",
    false,
    ["deriveKey"],
  );
  return subtle().deriveKey(
    { name: "PBKDF2", hash: "SHA-256", salt: salt as BufferSource, iterations },
    material,
    { name: "AES-GCM", length: 256 },
    false,
    ["encrypt", "decrypt"],
  );
}

export async function wrapSyncKey(
  key: SyncKey,
  password: string,
  options: { iterations?: number; random?: RandomBytes } = {},
): Promise<WrappedKey> {
  const iterations = options.iterations ?? WRAP_ITERATIONS;
  const random = options.random ?? randomBytes;
  const salt = random(SALT_BYTES);
  const wrapping = await wrappingKey(password, salt, iterations);
  return {
    wrapped: await seal(wrapping, base64ToBytes(key.key), random),
    salt: bytesToBase64(salt),
    iterations,
    key_id: key.keyId,
  };
}

/** The Base64 sync key; any failure of derivation or of the tag means a wrong password. */
export async function unwrapSyncKey(wrapped: WrappedKey, password: string): Promise<string> {
  try {
    if (!Number.isSafeInteger(wrapped.iterations) || wrapped.iterations < 1) {
      throw new Error("bad iteration count");
    }
    const wrapping = await wrappingKey(password, base64ToBytes(wrapped.salt), wrapped.iterations);
    const raw = await open(wrapping, wrapped.wrapped);
    if (raw.length !== KEY_BYTES) throw new Error("the key is not 32 bytes");
    return bytesToBase64(raw);
  } catch {
    throw new WrongSyncPasswordError();
  }
}
