import { createRouter, RouterProvider } from "@tanstack/react-router";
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
});

export function AppRouter() {
  return <RouterProvider router={router} />;
}
