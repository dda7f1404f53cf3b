import { useRouterState } from "@tanstack/react-router";
import { Hourglass } from "lucide-react";
import { t } from "@shell/i18n/translate";
import { EmptyState } from "@shell/ui/EmptyState";
import { PageHeader } from "@shell/ui/PageHeader";
import { useNavItems } from "@shell/modules/shellModules";
import { isNavItemActive } from "../navItems";

/** The title of the section on screen: its navigation label, or "Journals" for a journal. */
function useSectionTitle(): string {
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  const item = useNavItems().find((candidate) => isNavItemActive(candidate, pathname));
  return item ? t(item.labelKey) : t("journals.title");
}

export function ComingSoonNotice() {
  return <EmptyState icon={<Hourglass />} title={t("common.soon")} text={t("common.soonText")} />;
}

/** Stands in for a section whose page is not built yet. */
export function ComingSoonPage() {
  return (
    <>
      <PageHeader title={useSectionTitle()} />
      <ComingSoonNotice />
    </>
  );
}
