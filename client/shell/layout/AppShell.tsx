import { type ComponentType, Suspense, useEffect, useState } from "react";
import { whenIdle } from "@shell/idle";
import { useStartOperations, useStartState } from "@shell/session/startContext";
import { LanguageMenu } from "@shell/i18n/LanguageMenu";
import { useActiveLocale } from "@shell/i18n/translate";
import { useShellContributions } from "@shell/modules/shellModules";
import { AccountFooter } from "./AccountFooter";
import { ShellLayout } from "./ShellLayout";

/**
 * The layout with the parts that come from the session and the language settings, and the
 * dialogs the modules keep open for as long as the layout is shown.
 */
export function AppShell() {
  // The layout and the dialogs below draw again in a newly chosen language.
  useActiveLocale();
  const { session, offline } = useStartState();
  const { layoutDialogs } = useShellContributions();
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
      <LayoutDialogs dialogs={layoutDialogs} />
    </>
  );
}

/**
 * The modules' layout dialogs and services, mounted once the window is first idle after the
 * layout appeared: their code (often lazy) and their first reads then come after the first
 * screen's, not among them.
 */
function LayoutDialogs({ dialogs }: { dialogs: readonly ComponentType[] }) {
  const [mounted, setMounted] = useState(false);
  useEffect(() => whenIdle(() => setMounted(true), 300).cancel, []);
  if (!mounted) return null;
  return (
    <Suspense fallback={null}>
      {dialogs.map((Dialog, index) => (
        <Dialog key={index} />
      ))}
    </Suspense>
  );
}
