import { Link, useRouterState } from "@tanstack/react-router";
import { t } from "@shell/i18n/translate";
import { useNavItems } from "@shell/modules/shellModules";
import { isNavItemActive, SHORTCUT_ITEM_COUNT } from "@shell/navigation/navItems";
import styles from "./Sidebar.module.css";

export function NavList({ onNavigate }: { onNavigate?: () => void }) {
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  const navItems = useNavItems();
  return (
    <ul className={styles.list}>
      {navItems.map((item, index) => {
        const Icon = item.icon;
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
