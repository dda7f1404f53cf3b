/**
 * The data card's module: the three host commands of export and import, the native file
 * pickers they need, and the rules of the dialogs' fields. Every operation is one host call;
 * a failure rejects with the host's own message.
 */

/** Calls one host command; the adapter's bridge call. */
export type Invoke = <T>(command: string, args?: Record<string, unknown>) => Promise<T>;

/** What the host answers to an import. */
export type ImportAnswer = { status: "ok" } | { status: "other_account"; created_at: string };

export const minPasswordLength = 8;

/** Characters as the host counts them: Unicode code points, not UTF-16 units or bytes. */
export function codePointLength(text: string): number {
  return Array.from(text).length;
}

export interface PasswordState {
  /** The hint's text turns into an error: a password was typed and it is too short. */
  tooShort: boolean;
  /** The repeat was typed and differs. */
  mismatch: boolean;
  /** The export may run. */
  ready: boolean;
}

export function passwordState(password: string, repeat: string): PasswordState {
  const length = codePointLength(password);
  return {
    tooShort: password !== "" && length < minPasswordLength,
    mismatch: repeat !== "" && repeat !== password,
    ready: length >= minPasswordLength && repeat === password,
  };
}

/** "dovrik-" + today's UTC date + the extension. */
export function suggestedName(now: Date, extension: "dovrik" | "zip"): string {
  return `dovrik-${now.toISOString().slice(0, 10)}.${extension}`;
}

/** The text after the last slash or backslash. */
export function fileNameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

export function isImportAnswer(value: unknown): value is ImportAnswer {
  if (value === null || typeof value !== "object") return false;
  const answer = value as { status?: unknown; created_at?: unknown };
  return (
    answer.status === "ok" ||
    (answer.status === "other_account" && typeof answer.created_at === "string")
  );
}

export interface FilterNames {
  /** `data.fileFilter` in the active language. */
  dovrik: string;
  /** `data.zipFilter` in the active language. */
  zip: string;
}

export function createDataTransfer(invoke: Invoke) {
  return {
    exportEncrypted: (googleSub: string, path: string, password: string) =>
      invoke<null>("data_export_encrypted", { googleSub, path, password }),
    exportOpen: (path: string) => invoke<null>("data_export_open", { path }),
    async import(
      googleSub: string,
      path: string,
      password: string,
      allowOtherAccount: boolean,
    ): Promise<ImportAnswer> {
      const answer = await invoke<unknown>("data_import", {
        googleSub,
        path,
        password,
        allowOtherAccount,
      });
      if (!isImportAnswer(answer)) throw new Error(`data_import: ${JSON.stringify(answer)}`);
      return answer;
    },
    deleteLocal: (googleSub: string) => invoke<null>("account_delete_local", { googleSub }),
    /** The save picker of an export; null when cancelled. */
    chooseExportPath: (kind: "dovrik" | "zip", names: FilterNames, now = new Date()) =>
      invoke<string | null>("dialog_save", {
        suggestedName: suggestedName(now, kind),
        filters: [{ name: names[kind], extensions: [kind] }],
      }),
    /** The open picker of an import; null when cancelled. */
    chooseImportPath: (names: FilterNames) =>
      invoke<string | null>("dialog_open", {
        filters: [{ name: names.dovrik, extensions: ["dovrik"] }],
      }),
  };
}

export type DataTransfer = ReturnType<typeof createDataTransfer>;
