import { memo } from "react";
import { formatDate } from "@shell/format/format";
import type { Schedule } from "../model";
import { yearGrid } from "../yearGrid";
import styles from "./YearGrid.module.css";

interface YearGridProps {
  schedule: Schedule;
  ticked: ReadonlySet<string>;
  today: string;
}

/** 53 weeks of days, Monday at the top, today's week last; a plain CSS grid. */
export const YearGrid = memo(function YearGrid({ schedule, ticked, today }: YearGridProps) {
  const cells = yearGrid(schedule, ticked, today).flat();
  return (
    <div className={styles.grid} data-year-grid="">
      {cells.map((cell) => (
        <span
          key={cell.date}
          className={styles[cell.state]}
          data-date={cell.date}
          data-state={cell.state}
          title={formatDate(cell.date)}
        />
      ))}
    </div>
  );
});
