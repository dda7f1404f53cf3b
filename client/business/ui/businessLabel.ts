import { t } from "@shell/i18n/translate";
import type { Business } from "../model";

/** A business's title, with "(closed)" after a closed one. */
export function businessLabel(business: Business): string {
  return business.status === "closed"
    ? `${business.title} (${t("business.closed")})`
    : business.title;
}
