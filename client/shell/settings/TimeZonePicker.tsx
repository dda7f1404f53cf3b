import { ChevronDown } from "lucide-react";
import { useId, useMemo, useState, type KeyboardEvent } from "react";
import { t } from "@shell/i18n/translate";
import type { FieldControlProps } from "@shell/ui/Field";
import { moveHighlight } from "@shell/navigation/palette";
import { filterTimeZoneChoices, type TimeZoneChoice } from "./timeZoneChoices";
import styles from "./TimeZonePicker.module.css";

export interface TimeZonePickerProps {
  control: FieldControlProps;
  /** The stored zone, "" for the system zone. */
  value: string;
  systemZone: string;
  choices: readonly TimeZoneChoice[];
  disabled?: boolean;
  onChange: (zone: string) => void;
}

interface Option {
  readonly value: string;
  readonly label: string;
  readonly detail: string;
}

function optionOf(choice: TimeZoneChoice): Option {
  const detail = [choice.offsetText, choice.localName, choice.id].filter(Boolean).join(" · ");
  return { value: choice.id, label: choice.city, detail };
}

/**
 * A combobox over every zone: typing filters the list, the arrow keys move through it, Enter
 * chooses, Escape gives up and shows the stored choice again. The system option always comes
 * first while nothing is typed.
 */
export function TimeZonePicker({
  control,
  value,
  systemZone,
  choices,
  disabled,
  onChange,
}: TimeZonePickerProps) {
  const listId = useId();
  const [query, setQuery] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const [highlight, setHighlight] = useState(0);

  const systemOption: Option = {
    value: "",
    label: t("account.tz.system", { tz: systemZone }),
    detail: "",
  };
  const options = useMemo<Option[]>(() => {
    const found = filterTimeZoneChoices(choices, query ?? "").map(optionOf);
    return (query ?? "").trim() === "" ? [systemOption, ...found] : found;
    // The system option's text depends only on the zone and the language of this render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [choices, query, systemZone]);

  const chosen = choices.find((choice) => choice.id === value);
  const shown =
    value === "" ? systemOption.label : chosen ? `${chosen.city} (${chosen.offsetText})` : value;
  const optionId = (index: number) => `${listId}-${index}`;

  const openAt = (index: number) => {
    setOpen(true);
    setHighlight(index);
    requestAnimationFrame(() =>
      document.getElementById(optionId(index))?.scrollIntoView({ block: "nearest" }),
    );
  };

  const close = () => {
    setOpen(false);
    setQuery(null);
    setHighlight(0);
  };

  const choose = (option: Option | undefined) => {
    if (!option) return;
    close();
    if (option.value !== value) onChange(option.value);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      if (!open) {
        const current = options.findIndex((option) => option.value === value);
        openAt(Math.max(current, 0));
        return;
      }
      const next = moveHighlight(highlight, event.key === "ArrowDown" ? 1 : -1, options.length);
      openAt(next);
    } else if (event.key === "Enter" && open) {
      event.preventDefault();
      choose(options[highlight]);
    } else if (event.key === "Escape" && open) {
      event.preventDefault();
      event.stopPropagation();
      close();
    }
  };

  return (
    <div className={styles.picker}>
      <div className={styles.inputRow}>
        <input
          {...control}
          className={styles.input}
          type="text"
          role="combobox"
          aria-expanded={open}
          aria-controls={listId}
          aria-autocomplete="list"
          aria-activedescendant={open && options.length > 0 ? optionId(highlight) : undefined}
          placeholder={t("account.tz.search")}
          value={query ?? shown}
          disabled={disabled}
          autoComplete="off"
          spellCheck={false}
          onFocus={(event) => event.target.select()}
          onChange={(event) => {
            setQuery(event.target.value);
            setOpen(true);
            setHighlight(0);
          }}
          onKeyDown={onKeyDown}
          onBlur={close}
        />
        <ChevronDown className={styles.chevron} aria-hidden="true" />
      </div>
      <ul
        id={listId}
        role="listbox"
        aria-label={t("account.tz.title")}
        className={styles.list}
        hidden={!open}
      >
        {open && options.length === 0 ? (
          <li className={styles.empty} role="presentation">
            {t("search.empty")}
          </li>
        ) : null}
        {open
          ? options.map((option, index) => (
              <li
                key={option.value}
                id={optionId(index)}
                role="option"
                aria-selected={index === highlight}
                data-current={option.value === value || undefined}
                className={styles.option}
                onMouseMove={() => setHighlight(index)}
                // Chosen before the input's blur closes the list.
                onMouseDown={(event) => {
                  event.preventDefault();
                  choose(option);
                }}
              >
                <span className={styles.label}>{option.label}</span>
                {option.detail ? <span className={styles.detail}>{option.detail}</span> : null}
              </li>
            ))
          : null}
      </ul>
    </div>
  );
}
