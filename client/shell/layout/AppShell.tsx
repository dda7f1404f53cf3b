import type { ReactNode } from "react";
import { useStartOperations, useStartState } from "@data/start/startContext";
import { LanguageMenu } from "@shell/i18n/LanguageMenu";
import { AccountFooter } from "./AccountFooter";
import { ShellLayout } from "./ShellLayout";

/** The layout with the parts that come from the session and the language settings. */
export function AppShell({ dialogs }: { dialogs?: ReactNode }) {
  const { session, offline } = useStartState();
  const startOperations = useStartOperations();
  const footer = session ? (
    <AccountFooter
      offline={offline}
      email={session.email}
      name={session.name}
      onSignOut={() => void startOperations.signOut()}
    />
  ) : null;
  return (
    <>
      <ShellLayout languageMenu={<LanguageMenu />} accountFooter={footer} />
      {dialogs}
    </>
  );
}
