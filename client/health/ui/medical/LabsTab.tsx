import { Pencil, Plus } from "lucide-react";
import { memo, useDeferredValue, useMemo, useState } from "react";
import { formatDate } from "@shell/format/format";
import { t } from "@shell/i18n/translate";
import { Button } from "@shell/ui/Button";
import { SectionCard } from "@shell/ui/Card";
import { TextInput } from "@shell/ui/TextInput";
import { formatRefRange } from "../../medical/labRanges";
import { firstLines, groupLabLines, type LabLine, labLines } from "../../medical/labList";
import type { LabRow } from "../../medical/medicalModel";
import { useLabs } from "../../medical/useMedical";
import { FilesCard } from "./FilesCard";
import { LabDialog } from "./LabDialog";
import styles from "./Medical.module.css";

// A line is the same object from search to search, so only lines new to the screen render.
const LabLineItem = memo(function LabLineItem({
  line,
  onEdit,
}: {
  line: LabLine;
  onEdit: (row: LabRow) => void;
}) {
  const { row, verdict, previous } = line;
  const flagged = verdict === "low" || verdict === "high";
  const reference = formatRefRange(row);
  return (
    <li className={styles.row} data-lab-id={row.id}>
      <span className={styles.grow}>
        {row.indicator}{" "}
        <span className={flagged ? styles.flagged : undefined}>
          {row.unit ? `${row.value} ${row.unit}` : row.value}
        </span>
        {reference || flagged ? (
          <span className={styles.muted}>
            {" "}
            {reference}
            {flagged ? ` · ${t(`health.labs.${verdict}`)}` : ""}
          </span>
        ) : null}
        {previous !== null ? (
          <span className={styles.muted} title={t("health.labs.history")}>
            {" "}
            ← {previous}
          </span>
        ) : null}
      </span>
      <Button
        variant="ghost"
        size="icon"
        aria-label={t("health.labs.editOne", { name: row.indicator })}
        onClick={() => onEdit(row)}
      >
        <Pencil aria-hidden="true" />
      </Button>
    </li>
  );
});

// Ten years of results are thousands of lines: the list opens with the newest and grows on request.
const PAGE_LINES = 150;

export function LabsTab({ today }: { today: string }) {
  const labs = useLabs();
  const [search, setSearch] = useState("");
  const [lineLimit, setLineLimit] = useState(PAGE_LINES);
  const deferredSearch = useDeferredValue(search);
  const [editing, setEditing] = useState<LabRow | "new" | null>(null);
  const lines = useMemo(() => (labs.data ? labLines(labs.data) : []), [labs.data]);
  const groups = useMemo(() => groupLabLines(lines, deferredSearch), [lines, deferredSearch]);
  const { shown, more } = firstLines(groups, lineLimit);
  return (
    <div className={styles.stack}>
      <div className={styles.toolbar}>
        <TextInput
          type="search"
          aria-label={t("health.labs.search")}
          placeholder={t("health.labs.search")}
          value={search}
          onChange={(event) => {
            setSearch(event.target.value);
            setLineLimit(PAGE_LINES);
          }}
        />
        <Button variant="primary" onClick={() => setEditing("new")}>
          <Plus aria-hidden="true" /> {t("health.labs.add")}
        </Button>
      </div>
      <FilesCard owner="lab" today={today} />
      <SectionCard title={t("health.tabs.labs")}>
        {/* The search the list below answers, for tests and benchmarks. */}
        <div data-testid="lab-list" data-search={deferredSearch}>
          {labs.error ? (
            <p className={styles.error} role="alert">
              {labs.error.message}
            </p>
          ) : !labs.data ? (
            <p className={styles.note}>{t("common.loading")}</p>
          ) : labs.data.length === 0 ? (
            <p className={styles.note}>{t("health.labs.empty")}</p>
          ) : groups.length === 0 ? (
            <p className={styles.note}>{t("health.labs.noMatch")}</p>
          ) : (
            <div data-testid="lab-groups">
              {shown.map((group) => (
                <section key={group.key}>
                  <h3 className={styles.groupTitle}>
                    {group.panel} · {formatDate(group.date)}
                    {group.lab ? ` · ${group.lab}` : ""}
                  </h3>
                  <ul className={styles.list}>
                    {group.lines.map((line) => (
                      <LabLineItem key={line.row.id} line={line} onEdit={setEditing} />
                    ))}
                  </ul>
                </section>
              ))}
              {more ? (
                <Button
                  variant="outline"
                  onClick={() => setLineLimit((limit) => limit + PAGE_LINES * 4)}
                >
                  {t("health.labs.more")}
                </Button>
              ) : null}
            </div>
          )}
        </div>
      </SectionCard>
      {editing !== null ? (
        <LabDialog
          row={editing === "new" ? null : editing}
          today={today}
          onClose={() => setEditing(null)}
        />
      ) : null}
    </div>
  );
}
