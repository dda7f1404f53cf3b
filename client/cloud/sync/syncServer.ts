import type { ApiAnswer, ApiMethod } from "../apiClient";
import type { PullPage, SyncTransport } from "./changeCapture";
import type { WrappedKey } from "./syncCrypto";

/** The part of the API client that sync uses: authenticated requests. */
export interface SyncApi {
  request(method: ApiMethod, path: string, body?: unknown): Promise<ApiAnswer | undefined>;
}

/** The server answered something that is not what the sync endpoints promise. */
export class SyncAnswerError extends Error {
  constructor(path: string) {
    super(`Unexpected answer from ${path}`);
    this.name = "SyncAnswerError";
  }
}

function readPage(answer: ApiAnswer | undefined): PullPage {
  const path = "/sync/pull";
  if (!answer) throw new SyncAnswerError(path);
  const { items, last_seq, more } = answer;
  if (!Array.isArray(items) || typeof more !== "boolean") throw new SyncAnswerError(path);
  const cursor =
    typeof last_seq === "number" && Number.isSafeInteger(last_seq) && last_seq >= 0
      ? String(last_seq)
      : typeof last_seq === "string" && /^\d{1,20}$/.test(last_seq)
        ? last_seq
        : null;
  if (cursor === null) throw new SyncAnswerError(path);
  return {
    items: items.map((item: unknown) => {
      const { device_id, blob } = (item ?? {}) as Record<string, unknown>;
      if (typeof device_id !== "string" || typeof blob !== "string")
        throw new SyncAnswerError(path);
      return { device_id, blob };
    }),
    last_seq: cursor,
    more,
  };
}

/**
 * The blob endpoints, bound to this device's sync identity and key identifier. The pull also
 * names the key identifier, so that a device whose key was replaced elsewhere hears 409 before
 * it tries to read blobs sealed under the new key.
 */
export function createSyncTransport(api: SyncApi, deviceId: string, keyId: string): SyncTransport {
  return {
    async push(blobs) {
      await api.request("POST", "/sync/push", { device_id: deviceId, key_id: keyId, items: blobs });
    },
    async pull(after) {
      const query = `after=${encodeURIComponent(after)}&key_id=${encodeURIComponent(keyId)}`;
      return readPage(await api.request("GET", `/sync/pull?${query}`));
    },
  };
}

/** The wrapped key held by the server, or null when the account has none (or an incomplete one). */
export async function fetchServerKey(api: SyncApi): Promise<WrappedKey | null> {
  const answer = (await api.request("GET", "/sync/key")) ?? {};
  const { exists, wrapped, salt, iterations, key_id } = answer;
  if (
    exists !== true ||
    typeof wrapped !== "string" ||
    !wrapped ||
    typeof salt !== "string" ||
    !salt ||
    typeof iterations !== "number" ||
    !iterations ||
    typeof key_id !== "string" ||
    !key_id
  ) {
    return null;
  }
  return { wrapped, salt, iterations, key_id };
}

export async function putServerKey(api: SyncApi, key: WrappedKey, rewrap = false): Promise<void> {
  await api.request("PUT", "/sync/key", rewrap ? { ...key, rewrap: true } : key);
}

export async function deleteServerSync(api: SyncApi): Promise<void> {
  await api.request("DELETE", "/sync");
}
