import { accountModule } from "@cloud/module";
import { calendarModule } from "@planning/calendar/module";
import { goalsModule } from "@planning/goals/module";
import { companionModule, journalsModule } from "@journals/module";
import type { DomainModule } from "@shell/modules/domainModule";
import {
  businessSection,
  financeSection,
  habitsSection,
  healthSection,
  tasksSection,
  todaySection,
} from "./plannedSections";

/**
 * THE list of domains. Router, sidebar, palette, shortcuts, settings tab, layout dialogs,
 * repositories and the staleness rules of the query cache are all built from it; the sidebar
 * order comes from each module's `nav.order`, not from the position here.
 */
export const modules: readonly DomainModule[] = [
  todaySection,
  goalsModule,
  tasksSection,
  habitsSection,
  healthSection,
  financeSection,
  calendarModule,
  businessSection,
  companionModule,
  accountModule,
  journalsModule,
];
