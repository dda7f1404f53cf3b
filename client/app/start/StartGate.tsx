import { type ReactNode, useEffect, useLayoutEffect } from "react";
import { SignInScreen } from "@cloud/ui/SignInScreen";
import { useStartOperations, useStartState } from "@shell/session/startContext";
import type { StartState } from "@data/start/startStore";
import { LanguageMenu } from "@shell/i18n/LanguageMenu";
import { GateFrame } from "@shell/layout/GateFrame";
import { CannotOpenDataScreen } from "./CannotOpenDataScreen";
import { CannotUpdateScreen } from "./CannotUpdateScreen";
import { LoadingScreen } from "./SimpleGateScreens";
import { dismissStartFrame } from "./startFrame";

// A page that fails or never loads must not stay hidden behind the start frame.
const PAGE_WAIT_MS = 5000;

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

/**
 * Shows the application once its data is open (or in preview), a gate screen otherwise. The start
 * frame of index.html stays on top until a gate screen other than loading is shown, or until the
 * layout's first page is mounted (see the routes).
 */
export function StartGate({ children }: { children: ReactNode }) {
  const state = useStartState();
  const startOperations = useStartOperations();

  useEffect(() => {
    void startOperations.initOnce();
  }, [startOperations]);

  // Before the browser paints the screen, so frame and screen change in one step.
  const screenShown = state.status !== "loading";
  const layoutShown = state.status === "ready" || state.status === "preview";
  useLayoutEffect(() => {
    if (screenShown && !layoutShown) dismissStartFrame();
  }, [screenShown, layoutShown]);
  useEffect(() => {
    if (!layoutShown) return;
    const timer = setTimeout(() => dismissStartFrame(), PAGE_WAIT_MS);
    return () => clearTimeout(timer);
  }, [layoutShown]);

  if (state.status === "ready" || state.status === "preview") return children;
  return (
    <GateFrame languageMenu={<LanguageMenu />}>
      <div data-start-status={state.status} style={{ display: "contents" }}>
        <GateScreen state={state} />
      </div>
    </GateFrame>
  );
}
