import type { ComponentPropsWithRef } from "react";
import { Select } from "./TextInput";

export interface OptionSelectProps<T extends string> extends Omit<
  ComponentPropsWithRef<"select">,
  "value" | "onChange" | "children"
> {
  value: T;
  /** In display order; only these values can be chosen. */
  options: readonly T[];
  /** The option's text; the value itself never shows. */
  labelOf: (option: T) => string;
  onChange: (value: T) => void;
}

/**
 * A select over a fixed list of values (levels, areas, statuses …). Takes a Field's control
 * props, so label, hint and error belong to it.
 */
export function OptionSelect<T extends string>({
  value,
  options,
  labelOf,
  onChange,
  ...rest
}: OptionSelectProps<T>) {
  return (
    <Select
      {...rest}
      value={value}
      onChange={(event) => {
        const chosen = options.find((option) => option === event.target.value);
        if (chosen !== undefined) onChange(chosen);
      }}
    >
      {options.map((option) => (
        <option key={option} value={option}>
          {labelOf(option)}
        </option>
      ))}
    </Select>
  );
}
