import { describe, expect, it, vi } from "vitest";
import {
  codePointLength,
  createDataTransfer,
  fileNameOf,
  passwordState,
  suggestedName,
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
