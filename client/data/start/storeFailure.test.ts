import { describe, expect, it } from "vitest";
import { isCredentialStoreFailure } from "./storeFailure";

describe("credential store failures", () => {
  it.each([
    ["системное хранилище недоступно: хранилище заблокировано", true],
    ["системное хранилище недоступно: Cannot autolaunch D-Bus", true],
    ["0007: ошибка", false],
    ["ошибка SQLite: disk I/O error", false],
    [null, false],
  ])("%s → %s", (error, expected) => {
    expect(isCredentialStoreFailure(error)).toBe(expected);
  });
});
