/**
 * The host's credential-store family begins every failure with this text: the store is locked
 * or unreachable, so nothing about the data is known yet and only a retry after unlocking helps.
 */
const CREDENTIAL_STORE_PREFIX = "системное хранилище недоступно: ";

export function isCredentialStoreFailure(error: string | null): boolean {
  return error !== null && error.startsWith(CREDENTIAL_STORE_PREFIX);
}
