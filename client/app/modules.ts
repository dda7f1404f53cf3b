import { businessModule } from "@business/module";
import { accountModule } from "@cloud/module";
import { financeModule } from "@finance/module";
import { calendarModule } from "@planning/calendar/module";
import { goalsModule } from "@planning/goals/module";
import { healthModule } from "@health/module";
import { companionModule, journalsModule } from "@journals/module";
import { habitsModule } from "@planning/habits/module";
import { tasksModule } from "@planning/tasks/module";
import { todayModule } from "@planning/today/module";
import type { DomainModule } from "@shell/modules/domainModule";

/**
 * THE list of domains. Router, sidebar, palette, shortcuts, settings tab, layout dialogs,
 * repositories and the staleness rules of the query cache are all built from it; the sidebar
 * order comes from each module's `nav.order`, not from the position here.
 */
export const modules: readonly DomainModule[] = [
  todayModule,
  goalsModule,
  tasksModule,
  habitsModule,
  healthModule,
  financeModule,
  calendarModule,
  businessModule,
  companionModule,
  accountModule,
  journalsModule,
];
