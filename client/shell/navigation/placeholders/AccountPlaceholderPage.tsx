import { t } from "@shell/i18n/translate";
import { AccountSettingsCards } from "@shell/settings/AccountSettingsCards";
import { PageHeader } from "@shell/ui/PageHeader";
import { ComingSoonNotice } from "./ComingSoonPage";

/** Hosts the settings cards that exist already until the account page proper is built. */
export function AccountPlaceholderPage() {
  return (
    <>
      <PageHeader title={t("nav.account")} />
      <AccountSettingsCards />
      <ComingSoonNotice />
    </>
  );
}
