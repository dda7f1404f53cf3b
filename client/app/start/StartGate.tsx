import { type ReactNode, useEffect } from "react";
import { SignInScreen } from "@cloud/ui/SignInScreen";
import { useStartOperations, useStartState } from "@shell/session/startContext";
import type { StartState } from "@data/start/startStore";
import { LanguageMenu } from "@shell/i18n/LanguageMenu";
import { GateFrame } from "@shell/layout/GateFrame";
import { CannotOpenDataScreen } from "./CannotOpenDataScreen";
import { CannotUpdateScreen } from "./CannotUpdateScreen";
import { LoadingScreen } from "./SimpleGateScreens";

function GateScreen({ state }: { state: StartState }) {
  switch (state.status) {
    case "db_key_missing":
      return <CannotOpenDataScreen />;
    case "db_error":
      return <CannotUpdateScreen error={state.error} />;
    case "signed_out":
    case "signing_in":
    case "tg_waiting":
      return <SignInScreen state={state} />;
    default:
      return <LoadingScreen />;
  }
}

/** Shows the application once its data is open (or in preview), a gate screen otherwise. */
export function StartGate({ children }: { children: ReactNode }) {
  const state = useStartState();
  const startOperations = useStartOperations();

  useEffect(() => {
    void startOperations.initOnce();
  }, [startOperations]);

  if (state.status === "ready" || state.status === "preview") return children;
  return (
    <GateFrame languageMenu={<LanguageMenu />}>
      <div data-start-status={state.status} style={{ display: "contents" }}>
        <GateScreen state={state} />
      </div>
    </GateFrame>
  );
}
