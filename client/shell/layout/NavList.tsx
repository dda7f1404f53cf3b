import { Link, useRouterState } from "@tanstack/react-router";
import { useId } from "react";
import { t } from "@shell/i18n/translate";
import { useNavItems } from "@shell/modules/shellModules";
import { isNavItemActive, SHORTCUT_ITEM_COUNT } from "@shell/navigation/navItems";
import { shortcutText } from "@shell/navigation/shortcuts";
import styles from "./Sidebar.module.css";

export function NavList({ onNavigate }: { onNavigate?: () => void }) {
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  const navItems = useNavItems();
  const soonId = useId();
  return (
    <ul className={styles.list}>
      {navItems.map((item, index) => {
        const Icon = item.icon;
        const active = isNavItemActive(item, pathname);
        const label = t(item.labelKey);
        // The link keeps its plain label as its name; "coming soon" is its description.
        const describedBy = item.comingSoon ? `${soonId}-${item.id}` : undefined;
        return (
          <li key={item.id}>
            <Link
              to={item.path}
              className={styles.link}
              data-active={active || undefined}
              data-soon={item.comingSoon || undefined}
              aria-current={active ? "page" : undefined}
              aria-describedby={describedBy}
              onClick={onNavigate}
            >
              <Icon className={styles.linkIcon} aria-hidden="true" />
              <span className={styles.linkLabel}>{label}</span>
              {item.comingSoon ? (
                <span className={styles.soon} aria-hidden="true">
                  {t("common.soon")}
                </span>
              ) : null}
              {index < SHORTCUT_ITEM_COUNT ? (
                <kbd className={styles.hint} aria-hidden="true">
                  {shortcutText(String(index + 1))}
                </kbd>
              ) : null}
            </Link>
            {/* Outside the link, so that it describes the link without joining its name. */}
            {describedBy ? (
              <span id={describedBy} hidden>
                {t("nav.soonLabel", { label })}
              </span>
            ) : null}
          </li>
        );
      })}
    </ul>
  );
}
