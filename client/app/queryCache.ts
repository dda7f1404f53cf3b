import { mutationStream } from "@data/mutationStream";
import { createAppQueryClient } from "@data/queryClient";
import { modules } from "./modules";

/** The one query cache of this interface load: the screens and the pages' prefetches share it. */
export const queryClient = createAppQueryClient(mutationStream, modules);
