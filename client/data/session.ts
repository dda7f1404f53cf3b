/**
 * The signed-in account as the host keeps it in the credential store. The start sequence holds
 * it, the cloud's sign-in produces it, the session panel shows it.
 */
export interface Session {
  /** The account key; names the local database and the per-account secrets. */
  google_sub: string;
  email: string | null;
  name: string | null;
  refresh_token: string;
  device_id: string;
}

export function isSession(value: unknown): value is Session {
  if (value === null || typeof value !== "object") return false;
  const v = value as Record<string, unknown>;
  const optionalText = (x: unknown) => x === null || x === undefined || typeof x === "string";
  return (
    typeof v.google_sub === "string" &&
    typeof v.refresh_token === "string" &&
    typeof v.device_id === "string" &&
    optionalText(v.email) &&
    optionalText(v.name)
  );
}
