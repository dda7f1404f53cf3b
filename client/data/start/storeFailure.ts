/**
 * The host's credential-store family begins every failure with this text: the store is locked
 * or unreachable, so nothing about the data is known yet and only a retry after unlocking helps.
 */
const CREDENTIAL_STORE_PREFIX = "системное хранилище недоступно: ";

export function isCredentialStoreFailure(error: string | null): boolean {
  return error !== null && error.startsWith(CREDENTIAL_STORE_PREFIX);
}

/**
 * What libsecret says when there is no store to ask at all (no session bus, nothing providing
 * the Secret Service): unlocking cannot help, a keyring service must be started.
 */
const NO_SERVICE_SIGNS = [
  "Cannot autolaunch D-Bus",
  "DBUS_SESSION_BUS_ADDRESS",
  "org.freedesktop.secrets",
  "was not provided by any .service files",
  "Could not connect",
];

/** Which way out a credential-store failure has: start a keyring service, or unlock it. */
export function credentialStoreProblem(error: string | null): "no_service" | "locked" | null {
  if (!isCredentialStoreFailure(error)) return null;
  return NO_SERVICE_SIGNS.some((sign) => error?.includes(sign)) ? "no_service" : "locked";
}
