import { describe, expect, it, vi } from "vitest";
import {
  codePointLength,
  createDataTransfer,
  fileNameOf,
  maxUploadBytes,
  passwordState,
  suggestedName,
  UploadTooLargeError,
} from "./dataTransfer";

describe("export password rules", () => {
  it.each([
    // password, repeat, tooShort, mismatch, ready
    ["", "", false, false, false],
    ["1234567", "1234567", true, false, false],
    ["12345678", "", false, false, false],
    ["12345678", "12345679", false, true, false],
    ["12345678", "12345678", false, false, true],
    // Eight astral characters are sixteen UTF-16 units and eight code points, as the host counts.
    ["😀😀😀😀😀😀😀", "😀😀😀😀😀😀😀", true, false, false],
    ["пароль12", "пароль12", false, false, true],
  ])("%j / %j", (password, repeat, tooShort, mismatch, ready) => {
    expect(passwordState(password, repeat)).toEqual({ tooShort, mismatch, ready });
  });

  it("counts code points, not units", () => {
    expect(codePointLength("😀a")).toBe(2);
  });
});

describe("file names", () => {
  it("suggests today's UTC date", () => {
    const lateEvening = new Date("2026-12-13T23:30:00-05:00");
    expect(suggestedName(lateEvening, "dovrik")).toBe("dovrik-2026-12-14.dovrik");
    expect(suggestedName(lateEvening, "zip")).toBe("dovrik-2026-12-14.zip");
  });

  it.each([
    ["/home/me/dovrik-2026-12-13.dovrik", "dovrik-2026-12-13.dovrik"],
    ["C:\\Users\\me\\backup.dovrik", "backup.dovrik"],
    ["plain.dovrik", "plain.dovrik"],
  ])("%s shows %s", (path, name) => {
    expect(fileNameOf(path)).toBe(name);
  });
});

describe("host calls", () => {
  it("passes the arguments by the host's names and checks the import answer", async () => {
    const invoke = vi.fn(async (command: string) =>
      command === "data_import"
        ? { status: "other_account", created_at: "2026-12-03T07:15:02+00:00" }
        : null,
    );
    const transfer = createDataTransfer(invoke as never);
    await transfer.exportEncrypted("sub", "/x.dovrik", "password1");
    await expect(transfer.import("sub", "/x.dovrik", "password1", false)).resolves.toEqual({
      status: "other_account",
      created_at: "2026-12-03T07:15:02+00:00",
    });
    await transfer.chooseExportPath(
      "zip",
      { dovrik: "Dovrik export", zip: "ZIP archive" },
      new Date("2026-12-13T10:00:00Z"),
    );
    expect(invoke.mock.calls).toEqual([
      ["data_export_encrypted", { googleSub: "sub", path: "/x.dovrik", password: "password1" }],
      [
        "data_import",
        { googleSub: "sub", path: "/x.dovrik", password: "password1", allowOtherAccount: false },
      ],
      [
        "dialog_save",
        {
          suggestedName: "dovrik-2026-12-13.zip",
          filters: [{ name: "ZIP archive", extensions: ["zip"] }],
        },
      ],
    ]);
    invoke.mockResolvedValueOnce({ status: "strange" } as never);
    await expect(transfer.import("sub", "/x", "p", true)).rejects.toThrow("data_import");
  });
});

describe("browser mode's file routes", () => {
  it("downloads the export the host offers and uploads an import within the limit", async () => {
    const calls: [string, RequestInit][] = [];
    const answers = [
      new Response(JSON.stringify({ download: "/transfer/download/abc", name: "n.dovrik" })),
      new Response(JSON.stringify("неверный пароль"), { status: 422 }),
      new Response(JSON.stringify({ status: "ok" })),
    ];
    const download = vi.fn();
    const transfer = createDataTransfer(
      vi.fn() as never,
      async () => true,
      () => ({
        fetch: async (input, init) => {
          calls.push([input, init]);
          return answers.shift()!;
        },
        download,
      }),
    );
    await transfer.downloadExport(
      "encrypted",
      { googleSub: "sub", password: "password1" },
      new Date("2026-12-13T10:00:00Z"),
    );
    expect(download).toHaveBeenCalledWith("/transfer/download/abc", "n.dovrik");
    expect(JSON.parse(String(calls[0]![1].body))).toEqual({
      kind: "encrypted",
      googleSub: "sub",
      password: "password1",
      name: "dovrik-2026-12-13.dovrik",
    });
    const file = new Blob(["x"]);
    await expect(transfer.uploadImport(file, "sub", "p", false)).rejects.toThrow("неверный пароль");
    await expect(transfer.uploadImport(file, "sub", "p", true)).resolves.toEqual({ status: "ok" });
    expect(calls.map(([input]) => input)).toEqual([
      "/transfer/export",
      "/transfer/import",
      "/transfer/import",
    ]);
    const huge = { size: maxUploadBytes + 1 } as Blob;
    await expect(transfer.uploadImport(huge, "sub", "p", false)).rejects.toBeInstanceOf(
      UploadTooLargeError,
    );
    expect(calls).toHaveLength(3);
  });
});
