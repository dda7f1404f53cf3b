import { t } from "@shell/i18n/translate";
import { Dialog } from "@shell/ui/Dialog";
import { SHORTCUT_ITEM_COUNT } from "./navItems";
import { shortcutText } from "./shortcuts";
import styles from "./ShortcutsDialog.module.css";

/** The keyboard shortcuts, as "?" shows them; the Ctrl key is named as the language names it. */
export function ShortcutsDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const rows: readonly [string, string][] = [
    [`${shortcutText("1")} … ${shortcutText(String(SHORTCUT_ITEM_COUNT))}`, t("shortcuts.goTo")],
    [shortcutText("N"), t("shortcuts.create")],
    [shortcutText("K"), t("shortcuts.palette")],
    ["?", t("shortcuts.help")],
    ["↑ ↓", t("shortcuts.listMove")],
    [t("shortcuts.space"), t("shortcuts.listToggle")],
    ["Enter", t("shortcuts.listOpen")],
  ];
  return (
    <Dialog open={open} onClose={onClose} title={t("shortcuts.title")}>
      <dl className={styles.list}>
        {rows.map(([keys, meaning]) => (
          <div key={keys} className={styles.row}>
            <dt>
              <kbd className={styles.keys}>{keys}</kbd>
            </dt>
            <dd className={styles.meaning}>{meaning}</dd>
          </div>
        ))}
      </dl>
    </Dialog>
  );
}
