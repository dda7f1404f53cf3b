import { clsx } from "clsx";
import type { ComponentPropsWithRef } from "react";
import styles from "./TextInput.module.css";

export function TextInput({ className, type = "text", ...rest }: ComponentPropsWithRef<"input">) {
  return <input type={type} className={clsx(styles.input, className)} {...rest} />;
}

/** The browser's own date picker; the value is a YYYY-MM-DD text. */
export function DateInput({ className, ...rest }: Omit<ComponentPropsWithRef<"input">, "type">) {
  return <input type="date" className={clsx(styles.input, className)} {...rest} />;
}

export function TextArea({ className, ...rest }: ComponentPropsWithRef<"textarea">) {
  return <textarea className={clsx(styles.input, styles.multiline, className)} {...rest} />;
}

export function Select({ className, ...rest }: ComponentPropsWithRef<"select">) {
  return <select className={clsx(styles.input, className)} {...rest} />;
}
