import {
  createRouter,
  type ErrorComponentProps,
  RouterProvider,
  useRouter,
} from "@tanstack/react-router";
import { ReadFailure } from "@shell/ui/ReadFailure";
import { modules } from "./modules";
import { queryClient } from "./queryCache";
import { repositories } from "./repositories";
import { buildRouteTree } from "./routes";

// The route tree is built from the module list at run time, so paths are not known to the type
// checker and the router type is not registered: links are checked by the end-to-end suites.
const router = createRouter({
  routeTree: buildRouteTree(modules, { queryClient, repositories }),
  // Hovering or focusing a link fetches its page's chunk, and starts its first reads, before the
  // click.
  defaultPreload: "intent",
  scrollRestoration: true,
  defaultErrorComponent: PageFailure,
});

/**
 * A page that fails while drawing shows why inside the layout, so the sidebar and the other pages
 * stay reachable, and Retry draws it again after reading its data anew.
 */
function PageFailure({ error, reset }: ErrorComponentProps) {
  const current = useRouter();
  return (
    <ReadFailure
      error={error}
      onRetry={() => {
        reset();
        return current.invalidate();
      }}
    />
  );
}

export function AppRouter() {
  return <RouterProvider router={router} />;
}
