/** Export and import of iCalendar files; filled in with the .ics support. */
export function IcsActions() {
  return null;
}
