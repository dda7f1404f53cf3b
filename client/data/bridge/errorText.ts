/**
 * Turns anything a failed call may reject with into the text shown to the user: a text as it
 * is, an error by its message, anything else by its text form.
 */
export function errorText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  if (failure === null || failure === undefined) return String(failure);
  if (typeof failure === "object") {
    try {
      return JSON.stringify(failure);
    } catch {
      return String(failure);
    }
  }
  return String(failure);
}

/** A host command rejected; `message` is the host's complete (Russian) text. */
export class HostError extends Error {
  constructor(
    message: string,
    readonly command: string,
    /** True when the host itself answered with this text (not a transport failure). */
    readonly fromHost = true,
  ) {
    super(message);
    this.name = "HostError";
  }
}
