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

/** The largest upload browser mode takes in one request (the host's body limit). */
export const maxUploadBytes = 64 * 1024 * 1024;

/** An import file too large for one upload; the dialog says so in the person's language. */
export class UploadTooLargeError extends Error {}

/** How the page reaches browser mode's file routes: fetch, and a link the browser downloads. */
export interface BrowserFiles {
  fetch: (input: string, init: RequestInit) => Promise<Response>;
  download: (href: string, name: string) => void;
}

function clickDownload(href: string, name: string): void {
  const link = document.createElement("a");
  link.href = href;
  link.download = name;
  link.rel = "noopener";
  document.body.append(link);
  link.click();
  link.remove();
}

const defaultBrowserFiles = (): BrowserFiles => ({
  fetch: (input, init) => fetch(input, init),
  download: clickDownload,
});

/** The host's answer to a file route: its JSON on success, its own message as the failure. */
async function hostAnswer(response: Response): Promise<unknown> {
  const text = await response.text();
  let body: unknown = null;
  try {
    body = text === "" ? null : (JSON.parse(text) as unknown);
  } catch {
    body = text;
  }
  if (response.ok) return body;
  throw new Error(typeof body === "string" && body !== "" ? body : `HTTP ${response.status}`);
}

export function createDataTransfer(
  invoke: Invoke,
  inBrowser: () => Promise<boolean> = async () => false,
  files: () => BrowserFiles = defaultBrowserFiles,
) {
  return {
    /** True in browser mode: files go as downloads and uploads, not through host pickers. */
    inBrowser,
    /**
     * Browser mode's export: the host writes it into its own private folder with the same
     * command as the window, then the browser downloads it, streamed from there.
     */
    async downloadExport(
      kind: "encrypted" | "open",
      fields: { googleSub?: string; password?: string },
      now = new Date(),
    ): Promise<void> {
      const { fetch: send, download } = files();
      const name = suggestedName(now, kind === "encrypted" ? "dovrik" : "zip");
      const answer = await hostAnswer(
        await send("/transfer/export", {
          method: "POST",
          credentials: "same-origin",
          headers: { "Content-Type": "application/json" },
          body: JSON.stringify({ kind, ...fields, name }),
        }),
      );
      const offered = answer as { download?: unknown; name?: unknown } | null;
      if (typeof offered?.download !== "string" || typeof offered.name !== "string") {
        throw new Error(`transfer/export: ${JSON.stringify(answer)}`);
      }
      download(offered.download, offered.name);
    },
    /** Browser mode's import: the picked file is uploaded and read by the window's command. */
    async uploadImport(
      file: Blob,
      googleSub: string,
      password: string,
      allowOtherAccount: boolean,
    ): Promise<ImportAnswer> {
      if (file.size > maxUploadBytes) throw new UploadTooLargeError();
      const form = new FormData();
      form.append("file", file, "import.dovrik");
      form.append("googleSub", googleSub);
      form.append("password", password);
      form.append("allowOtherAccount", String(allowOtherAccount));
      const answer = await hostAnswer(
        await files().fetch("/transfer/import", {
          method: "POST",
          credentials: "same-origin",
          body: form,
        }),
      );
      if (!isImportAnswer(answer)) throw new Error(`transfer/import: ${JSON.stringify(answer)}`);
      return answer;
    },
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
