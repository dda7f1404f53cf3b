import { BotWelcomeDialog } from "@cloud/ui/BotWelcomeDialog";
import { startOperations, useStartState } from "@data/start/appStart";
import { LanguageMenu } from "@shell/i18n/LanguageMenu";
import { AccountFooter } from "./AccountFooter";
import { ShellLayout } from "./ShellLayout";

/** The layout with the parts that come from the session and the language settings. */
export function AppShell() {
  const { session, offline } = useStartState();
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
      <BotWelcomeDialog />
    </>
  );
}
