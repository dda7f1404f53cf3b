// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createStartStore, initialStartState } from "@data/start/startStore";
import type { StartOperations } from "@data/start/startSequence";
import { t } from "@shell/i18n/translate";
import { StartProvider } from "@shell/session/startContext";
import { ToastProvider } from "@shell/ui/ToastProvider";
import type { DataTransfer } from "../dataTransfer";
import { EncryptedExportDialog, ImportDialog, OpenExportDialog } from "./DataDialogs";

afterEach(cleanup);

const session = {
  google_sub: "sub-1",
  email: null,
  name: null,
  refresh_token: "r",
  device_id: "d",
};

function wrap(children: ReactNode) {
  const store = createStartStore({ ...initialStartState, status: "ready", session });
  return render(
    <ToastProvider>
      <StartProvider services={{ store, operations: {} as StartOperations }}>
        {children}
      </StartProvider>
    </ToastProvider>,
  );
}

function fakeTransfer(overrides: Partial<DataTransfer> = {}): DataTransfer {
  return {
    exportEncrypted: vi.fn(async () => null),
    exportOpen: vi.fn(async () => null),
    import: vi.fn(async () => ({ status: "ok" as const })),
    deleteLocal: vi.fn(async () => null),
    chooseExportPath: vi.fn(async () => "/home/me/out.dovrik"),
    chooseImportPath: vi.fn(async () => "/home/me/in.dovrik"),
    inBrowser: vi.fn(async () => false),
    downloadExport: vi.fn(async () => undefined),
    uploadImport: vi.fn(async () => ({ status: "ok" as const })),
    ...overrides,
  };
}

const typeInto = (label: string, value: string) =>
  fireEvent.change(screen.getByLabelText(label), { target: { value } });

describe("the encrypted-export dialog", () => {
  it("shows the length hint, then the error, and runs only with a matching password", async () => {
    const transfer = fakeTransfer({ chooseExportPath: vi.fn(async () => null) });
    const onClose = vi.fn();
    wrap(<EncryptedExportDialog open onClose={onClose} transfer={transfer} />);
    const shortText = t("data.passwordShort", { n: 8 });
    const choose = screen.getByRole("button", { name: t("data.choose") });
    expect(screen.getByText(shortText)).not.toHaveProperty("role", "alert");
    expect(screen.queryByRole("alert")).toBeNull();

    typeInto(t("data.password"), "1234567");
    expect(screen.getByRole("alert").textContent).toBe(shortText);
    expect(choose).toHaveProperty("disabled", true);

    typeInto(t("data.password"), "12345678");
    typeInto(t("data.passwordRepeat"), "12345679");
    expect(screen.getByRole("alert").textContent).toBe(t("data.passwordMismatch"));
    expect(choose).toHaveProperty("disabled", true);

    typeInto(t("data.passwordRepeat"), "12345678");
    expect(choose).toHaveProperty("disabled", false);
    // A cancelled picker: no export, the dialog stays.
    fireEvent.click(choose);
    await waitFor(() => expect(transfer.chooseExportPath).toHaveBeenCalled());
    expect(transfer.exportEncrypted).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it("exports with the session's account and closes on success", async () => {
    const transfer = fakeTransfer();
    const onClose = vi.fn();
    wrap(<EncryptedExportDialog open onClose={onClose} transfer={transfer} />);
    typeInto(t("data.password"), "пароль12");
    typeInto(t("data.passwordRepeat"), "пароль12");
    fireEvent.submit(screen.getByLabelText(t("data.password")).closest("form")!);
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(transfer.exportEncrypted).toHaveBeenCalledWith(
      "sub-1",
      "/home/me/out.dovrik",
      "пароль12",
    );
  });
});

describe("exports", () => {
  it("shows a failing save picker instead of swallowing it", async () => {
    const transfer = fakeTransfer({
      chooseExportPath: vi.fn(async () => {
        throw new Error("окно выбора файла не открылось");
      }),
    });
    const onClose = vi.fn();
    wrap(<OpenExportDialog open onClose={onClose} transfer={transfer} />);
    fireEvent.click(screen.getByRole("button", { name: t("data.choose") }));
    await screen.findByText("окно выбора файла не открылось");
    expect(transfer.exportOpen).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: t("data.choose") })).toHaveProperty(
      "disabled",
      false,
    );
  });

  it("in browser mode downloads the export instead of asking the host for a path", async () => {
    const transfer = fakeTransfer({ inBrowser: vi.fn(async () => true) });
    const onClose = vi.fn();
    wrap(<EncryptedExportDialog open onClose={onClose} transfer={transfer} />);
    typeInto(t("data.password"), "пароль12");
    typeInto(t("data.passwordRepeat"), "пароль12");
    fireEvent.click(screen.getByRole("button", { name: t("data.choose") }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(transfer.downloadExport).toHaveBeenCalledWith("encrypted", {
      googleSub: "sub-1",
      password: "пароль12",
    });
    expect(transfer.chooseExportPath).not.toHaveBeenCalled();
  });
});

describe("the import dialog", () => {
  it("in browser mode uploads the file picked in the browser", async () => {
    const transfer = fakeTransfer({ inBrowser: vi.fn(async () => true) });
    const onDone = vi.fn();
    wrap(<ImportDialog open onClose={() => {}} onDone={onDone} transfer={transfer} />);
    const picked = new File(["bytes"], "backup.dovrik");
    fireEvent.change(screen.getByTestId("import-file"), { target: { files: [picked] } });
    await screen.findByText("backup.dovrik");
    typeInto(t("data.password"), "secret");
    fireEvent.click(screen.getByRole("button", { name: t("data.importRun") }));
    await waitFor(() => expect(onDone).toHaveBeenCalled());
    expect(transfer.uploadImport).toHaveBeenCalledWith(picked, "sub-1", "secret", false);
    expect(transfer.import).not.toHaveBeenCalled();
  });

  it("asks before importing another account's file, and keeps file and password on Cancel", async () => {
    const other = { status: "other_account" as const, created_at: "2026-12-03T07:15:02+00:00" };
    const answers = [other, other, { status: "ok" as const }];
    const transfer = fakeTransfer({ import: vi.fn(async () => answers.shift()!) });
    const onDone = vi.fn();
    wrap(<ImportDialog open onClose={() => {}} onDone={onDone} transfer={transfer} />);
    const run = screen.getByRole("button", { name: t("data.importRun") });
    expect(run).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("button", { name: t("data.import") }));
    await screen.findByText("in.dovrik");
    typeInto(t("data.password"), "secret");
    fireEvent.click(run);

    await screen.findByRole("heading", { name: t("data.otherAccountTitle") });
    expect(screen.getByText(/2026/).textContent).toContain(
      new Date("2026-12-03T07:15:02+00:00").toLocaleDateString("ru-RU"),
    );
    fireEvent.click(screen.getByRole("button", { name: t("common.cancel") }));
    await screen.findByText("in.dovrik");
    expect(screen.getByLabelText(t("data.password"))).toHaveProperty("value", "secret");

    fireEvent.click(screen.getByRole("button", { name: t("data.importRun") }));
    fireEvent.click(await screen.findByRole("button", { name: t("data.otherAccountYes") }));
    await waitFor(() => expect(onDone).toHaveBeenCalled());
    expect(vi.mocked(transfer.import).mock.calls).toEqual([
      ["sub-1", "/home/me/in.dovrik", "secret", false],
      ["sub-1", "/home/me/in.dovrik", "secret", false],
      ["sub-1", "/home/me/in.dovrik", "secret", true],
    ]);
  });

  it("shows the host's message under the password and keeps the file", async () => {
    const transfer = fakeTransfer({
      import: vi.fn(async () => {
        throw new Error("неверный пароль или файл повреждён");
      }),
    });
    wrap(<ImportDialog open onClose={() => {}} onDone={() => {}} transfer={transfer} />);
    fireEvent.click(screen.getByRole("button", { name: t("data.import") }));
    await screen.findByText("in.dovrik");
    typeInto(t("data.password"), "wrong");
    fireEvent.click(screen.getByRole("button", { name: t("data.importRun") }));
    expect((await screen.findByRole("alert")).textContent).toBe(
      "неверный пароль или файл повреждён",
    );
    expect(screen.getByText("in.dovrik")).toBeTruthy();
  });
});
