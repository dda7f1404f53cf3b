import * as DialogPrimitive from "@radix-ui/react-dialog";
import { Search } from "lucide-react";
import { useId, useState, type KeyboardEvent } from "react";
import { t } from "@shell/i18n/translate";
import type { PaletteEntry } from "@shell/modules/domainModule";
import { moveHighlight } from "./palette";
import { usePaletteEntries } from "./usePaletteEntries";
import { useReturnFocus } from "@shell/ui/useReturnFocus";
import styles from "./QuickNavPalette.module.css";

export interface QuickNavPaletteProps {
  open: boolean;
  onClose: () => void;
}

export function QuickNavPalette({ open, onClose }: QuickNavPaletteProps) {
  const [query, setQuery] = useState("");
  const [highlight, setHighlight] = useState(0);
  const listId = useId();
  const returnFocus = useReturnFocus();
  // Modules search their records only while the palette is open.
  const items = usePaletteEntries(open ? query : "");
  const optionId = (index: number) => `${listId}-option-${index}`;

  const close = () => {
    setQuery("");
    setHighlight(0);
    onClose();
  };

  const go = (item: PaletteEntry | undefined) => {
    if (!item) return;
    item.run();
    close();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      setHighlight((current) =>
        moveHighlight(current, event.key === "ArrowDown" ? 1 : -1, items.length),
      );
    } else if (event.key === "Enter") {
      event.preventDefault();
      go(items[highlight]);
    }
  };

  return (
    <DialogPrimitive.Root open={open} onOpenChange={(next) => (next ? undefined : close())}>
      <DialogPrimitive.Portal>
        <DialogPrimitive.Overlay className={styles.backdrop} />
        <DialogPrimitive.Content
          className={styles.panel}
          aria-describedby={undefined}
          {...returnFocus}
        >
          <DialogPrimitive.Title className="visually-hidden">
            {t("search.hint")}
          </DialogPrimitive.Title>
          <div className={styles.searchRow}>
            <Search className={styles.searchIcon} aria-hidden="true" />
            <input
              className={styles.input}
              type="text"
              role="combobox"
              aria-expanded="true"
              aria-controls={listId}
              aria-autocomplete="list"
              aria-activedescendant={items.length > 0 ? optionId(highlight) : undefined}
              aria-label={t("search.placeholder")}
              placeholder={t("search.placeholder")}
              value={query}
              onChange={(event) => {
                setQuery(event.target.value);
                setHighlight(0);
              }}
              onKeyDown={onKeyDown}
              autoComplete="off"
              spellCheck={false}
            />
          </div>
          {items.length === 0 ? (
            <p className={styles.empty} role="status">
              {t("search.empty")}
            </p>
          ) : null}
          <ul id={listId} role="listbox" aria-label={t("search.hint")} className={styles.list}>
            {items.map((item, index) => {
              const Icon = item.icon;
              return (
                <li
                  key={item.key}
                  id={optionId(index)}
                  role="option"
                  aria-selected={index === highlight}
                  className={styles.option}
                  onMouseMove={() => setHighlight(index)}
                  onClick={() => go(item)}
                >
                  <Icon className={styles.optionIcon} aria-hidden="true" />
                  <span className={styles.optionLabel}>{item.label}</span>
                  {item.kind ? <span className={styles.optionKind}>{item.kind}</span> : null}
                </li>
              );
            })}
          </ul>
        </DialogPrimitive.Content>
      </DialogPrimitive.Portal>
    </DialogPrimitive.Root>
  );
}
