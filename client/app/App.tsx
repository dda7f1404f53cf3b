import { AppRouter } from "@shell/AppRouter";

export function App() {
  return <AppRouter />;
}
