import { accountModule } from "@cloud/module";
import { calendarModule } from "@planning/calendar/module";
import { goalsModule } from "@planning/goals/module";
import { healthModule } from "@health/module";
import type { DomainModule } from "@shell/modules/domainModule";
import {
  businessSection,
  financeSection,
  habitsSection,
  journalsSection,
  supportSection,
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
  healthModule,
  financeSection,
  calendarModule,
  businessSection,
  supportSection,
  accountModule,
  journalsSection,
];
