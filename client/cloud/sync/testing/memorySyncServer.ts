import type { ApiAnswer, ApiMethod } from "../../apiClient";
import { HttpError } from "../../errors";
import type { SyncApi } from "../syncServer";

interface StoredKey {
  wrapped: string;
  salt: string;
  iterations: number;
  key_id: string;
}

/**
 * The sync endpoints of the reference server, kept in memory for tests: one account, blobs
 * numbered from 1 in the order they arrive, pages of `pageSize` items, 404 without a key and
 * 409 for a key identifier that is not the account's.
 */
export class MemorySyncServer implements SyncApi {
  key: StoredKey | null = null;
  items: { seq: number; device_id: string; blob: string }[] = [];
  requests: string[] = [];
  /** Fails the next request whose "METHOD path" starts with the text, once. */
  failNext: { prefix: string; failure: Error } | null = null;

  constructor(private readonly pageSize = 50) {}

  async request(method: ApiMethod, path: string, body?: unknown): Promise<ApiAnswer | undefined> {
    const line = `${method} ${path}`;
    this.requests.push(line);
    if (this.failNext && line.startsWith(this.failNext.prefix)) {
      const { failure } = this.failNext;
      this.failNext = null;
      throw failure;
    }
    const fields = (body ?? {}) as Record<string, unknown>;
    const url = new URL(path, "http://server.test");
    if (method === "GET" && url.pathname === "/sync/key") {
      return this.key ? { exists: true, ...this.key } : { exists: false };
    }
    if (method === "PUT" && url.pathname === "/sync/key") {
      const next = fields as unknown as StoredKey & { rewrap?: boolean };
      if (next.rewrap === true ? this.key?.key_id !== next.key_id : this.key !== null) {
        throw new HttpError(409, { error: "key_conflict" });
      }
      this.key = {
        wrapped: next.wrapped,
        salt: next.salt,
        iterations: next.iterations,
        key_id: next.key_id,
      };
      return undefined;
    }
    if (method === "DELETE" && url.pathname === "/sync") {
      this.key = null;
      this.items = [];
      return undefined;
    }
    if (!this.key) throw new HttpError(404, { error: "sync_not_enabled" });
    if (method === "POST" && url.pathname === "/sync/push") {
      if (fields.key_id !== this.key.key_id) throw new HttpError(409, { error: "key_changed" });
      for (const blob of fields.items as string[]) {
        this.items.push({ seq: this.items.length + 1, device_id: String(fields.device_id), blob });
      }
      return { last_seq: this.items.length };
    }
    if (method === "GET" && url.pathname === "/sync/pull") {
      const keyId = url.searchParams.get("key_id");
      if (keyId !== null && keyId !== this.key.key_id) {
        throw new HttpError(409, { error: "key_changed" });
      }
      const after = Number(url.searchParams.get("after"));
      const page = this.items.filter((item) => item.seq > after).slice(0, this.pageSize);
      const last = page.at(-1)?.seq ?? after;
      return {
        items: page.map(({ device_id, blob }) => ({ device_id, blob })),
        last_seq: last,
        more: this.items.some((item) => item.seq > last),
      };
    }
    throw new HttpError(404, { error: "not_found" });
  }
}
