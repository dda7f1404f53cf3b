import { Link, useRouterState } from "@tanstack/react-router";
import { t } from "@shell/i18n/translate";
import { NAV_ICONS } from "@shell/navigation/navIcons";
import { isNavItemActive, NAV_ITEMS, SHORTCUT_ITEM_COUNT } from "@shell/navigation/navItems";
import styles from "./Sidebar.module.css";

export function NavList({ onNavigate }: { onNavigate?: () => void }) {
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  return (
    <ul className={styles.list}>
      {NAV_ITEMS.map((item, index) => {
        const Icon = NAV_ICONS[item.id];
        const active = isNavItemActive(item, pathname);
        return (
          <li key={item.id}>
            <Link
              to={item.path}
              className={styles.link}
              data-active={active || undefined}
              aria-current={active ? "page" : undefined}
              onClick={onNavigate}
            >
              <Icon className={styles.linkIcon} aria-hidden="true" />
              <span className={styles.linkLabel}>{t(item.labelKey)}</span>
              {index < SHORTCUT_ITEM_COUNT ? (
                <kbd className={styles.hint} aria-hidden="true">
                  Ctrl+{index + 1}
                </kbd>
              ) : null}
            </Link>
          </li>
        );
      })}
    </ul>
  );
}
