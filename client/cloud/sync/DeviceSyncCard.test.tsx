// @vitest-environment jsdom
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createStartStore, initialStartState } from "@data/start/startStore";
import type { StartOperations } from "@data/start/startSequence";
import { t } from "@shell/i18n/translate";
import { StartProvider } from "@shell/session/startContext";
import { ToastProvider } from "@shell/ui/ToastProvider";
import { createSyncStatusStore, type DeviceSync } from "./deviceSync";
import { DeviceSyncProvider } from "./deviceSyncContext";
import { DeviceSyncCard } from "./DeviceSyncCard";
import { WrongSyncPasswordError } from "./syncCrypto";

afterEach(cleanup);

const session = {
  google_sub: "sub-1",
  email: null,
  name: null,
  refresh_token: "r",
  device_id: "d",
};

/** The service with its operations recorded; the engine itself is tested on real databases. */
function fakeSync(serverHasKey: boolean, hasUserData: boolean) {
  const status = createSyncStatusStore();
  const calls: string[] = [];
  const sync: DeviceSync = {
    status,
    syncNow: vi.fn(async () => null),
    enable: vi.fn(async (password: string) => {
      calls.push(`enable ${password}`);
      status.set({ status: "on" });
    }),
    join: vi.fn(async (password: string, mode: string) => {
      calls.push(`join ${password} ${mode}`);
      if (password !== "the password") throw new WrongSyncPasswordError();
      status.set({ status: "on" });
    }),
    changePassword: vi.fn(async () => undefined),
    disconnect: vi.fn(async () => undefined),
    startOver: vi.fn(async () => undefined),
    reseedAfterImport: vi.fn(async () => undefined),
    hasUserData: vi.fn(async () => hasUserData),
    serverKey: vi.fn(async () =>
      serverHasKey ? { wrapped: "w", salt: "s", iterations: 1, key_id: "k-1" } : null,
    ),
    startLoop: () => () => undefined,
  };
  return { sync, calls };
}

function show(sync: DeviceSync) {
  const store = createStartStore({ ...initialStartState, status: "ready", session });
  render(
    <QueryClientProvider client={new QueryClient()}>
      <ToastProvider>
        <StartProvider services={{ store, operations: {} as StartOperations }}>
          <DeviceSyncProvider deviceSync={sync}>
            <DeviceSyncCard />
          </DeviceSyncProvider>
        </StartProvider>
      </ToastProvider>
    </QueryClientProvider>,
  );
}

const typeInto = (label: string, value: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value } });

describe("the device-sync card", () => {
  it("checks the password before enabling, then shows sync on", async () => {
    const { sync, calls } = fakeSync(false, false);
    sync.status.set({ status: "off" });
    show(sync);
    const enable = await screen.findByRole("button", { name: t("devsync.enable") });
    typeInto(t("devsync.password"), "1234567");
    typeInto(t("devsync.passwordRepeat"), "1234567");
    fireEvent.click(enable);
    expect(screen.getByRole("alert").textContent).toBe(t("devsync.tooShort", { n: 8 }));
    typeInto(t("devsync.password"), "12345678");
    fireEvent.click(enable);
    expect(screen.getByRole("alert").textContent).toBe(t("devsync.mismatch"));
    expect(calls).toEqual([]);

    typeInto(t("devsync.passwordRepeat"), "12345678");
    fireEvent.click(enable);
    expect(await screen.findByText(t("devsync.enabled"))).toBeTruthy();
    expect(calls).toEqual(["enable 12345678"]);
    expect(await screen.findByRole("button", { name: t("devsync.syncNow") })).toBeTruthy();
    expect(screen.getByRole("button", { name: t("devsync.reset") })).toBeTruthy();
  });

  it("after a key change elsewhere asks to join, replace preselected, and names a wrong password", async () => {
    const { sync, calls } = fakeSync(true, true);
    sync.status.set({ status: "mismatch" });
    show(sync);
    expect(await screen.findByText(t("devsync.keyChanged"))).toBeTruthy();
    const replace = await screen.findByLabelText(t("devsync.modeReplace"));
    expect((replace as HTMLInputElement).checked).toBe(true);
    const join = screen.getByRole("button", { name: t("devsync.join") });
    expect((join as HTMLButtonElement).disabled).toBe(true);

    typeInto(t("devsync.password"), "wrong password");
    fireEvent.click(join);
    await waitFor(() =>
      expect(screen.getByRole("alert").textContent).toBe(t("devsync.wrongPassword")),
    );
    fireEvent.click(screen.getByLabelText(t("devsync.modeMerge")));
    typeInto(t("devsync.password"), "the password");
    fireEvent.click(join);
    expect(await screen.findByText(t("devsync.joined"))).toBeTruthy();
    expect(calls).toEqual(["join wrong password replace", "join the password merge"]);
  });

  it("joins a device without data in replace mode, offering no choice", async () => {
    const { sync, calls } = fakeSync(true, false);
    sync.status.set({ status: "off" });
    show(sync);
    expect(await screen.findByText(t("devsync.joinText"))).toBeTruthy();
    expect(screen.queryByLabelText(t("devsync.modeMerge"))).toBeNull();
    typeInto(t("devsync.password"), "the password");
    fireEvent.click(screen.getByRole("button", { name: t("devsync.join") }));
    expect(await screen.findByText(t("devsync.joined"))).toBeTruthy();
    expect(calls).toEqual(["join the password replace"]);
  });
});
