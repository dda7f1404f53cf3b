import { errorText } from "@data/bridge/errorText";
import type { MessageKey } from "@shell/i18n/catalogue";
import { t } from "@shell/i18n/translate";

/**
 * The host reports update failures with fixed Russian texts (host/updater/update_error.hpp);
 * each family is shown in the person's language, the technical detail after it left out.
 */
const families: readonly [string, MessageKey][] = [
  ["обновления в этой сборке не настроены", "update.errors.unavailable"],
  ["сервер обновлений не ответил", "update.errors.unreachable"],
  ["подпись обновления не подтверждена", "update.errors.badSignature"],
  ["загруженный пакет не совпадает с опубликованным", "update.errors.badPackage"],
  ["предложенная версия не новее установленной", "update.errors.notNewer"],
  ["установщик пакетов завершился с ошибкой", "update.errors.installer"],
];

export function updateFailureText(failure: unknown): string {
  const text = errorText(failure);
  const family = families.find(([prefix]) => text.startsWith(prefix));
  return t("update.failed", { reason: t(family ? family[1] : "update.errors.other") });
}
