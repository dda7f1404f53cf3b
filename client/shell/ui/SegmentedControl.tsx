import * as RadioGroup from "@radix-ui/react-radio-group";
import { clsx } from "clsx";
import type { ReactNode } from "react";
import styles from "./SegmentedControl.module.css";

export interface Segment<T extends string> {
  value: T;
  label: string;
  icon?: ReactNode;
}

export interface SegmentedControlProps<T extends string> {
  /** The group's accessible name. */
  label: string;
  value: T;
  segments: readonly Segment<T>[];
  onChange: (value: T) => void;
  className?: string;
}

/**
 * One choice out of a few, shown side by side (a view switch). A radio group: Tab reaches the
 * chosen segment, the arrow keys move and choose.
 */
export function SegmentedControl<T extends string>({
  label,
  value,
  segments,
  onChange,
  className,
}: SegmentedControlProps<T>) {
  return (
    <RadioGroup.Root
      className={clsx(styles.group, className)}
      aria-label={label}
      orientation="horizontal"
      loop
      value={value}
      onValueChange={(next) => {
        const chosen = segments.find((segment) => segment.value === next);
        if (chosen) onChange(chosen.value);
      }}
    >
      {segments.map((segment) => (
        <RadioGroup.Item key={segment.value} value={segment.value} className={styles.segment}>
          {segment.icon}
          {segment.label}
        </RadioGroup.Item>
      ))}
    </RadioGroup.Root>
  );
}
