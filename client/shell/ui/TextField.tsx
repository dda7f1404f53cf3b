import type { ComponentPropsWithRef } from "react";
import { Field, type FieldProps } from "./Field";
import { TextInput } from "./TextInput";

type InputProps = Omit<ComponentPropsWithRef<"input">, "id" | "value" | "onChange" | "className">;

/** A labelled one-line text field: a `Field` around a `TextInput`, handing on the typed text. */
export function TextField({
  label,
  hint,
  error,
  className,
  value,
  onValueChange,
  ...input
}: Omit<FieldProps, "children"> &
  InputProps & { value: string; onValueChange: (value: string) => void }) {
  return (
    <Field label={label} hint={hint} error={error} className={className}>
      {(control) => (
        <TextInput
          {...control}
          {...input}
          value={value}
          onChange={(event) => onValueChange(event.target.value)}
        />
      )}
    </Field>
  );
}
