import {
  Briefcase,
  CalendarDays,
  HeartPulse,
  ListChecks,
  MessageCircleHeart,
  Repeat,
  Sun,
  Target,
  UserRound,
  Wallet,
  type LucideIcon,
} from "lucide-react";
import type { NavItemId } from "./navItems";

export const NAV_ICONS: Readonly<Record<NavItemId, LucideIcon>> = {
  today: Sun,
  goals: Target,
  tasks: ListChecks,
  habits: Repeat,
  health: HeartPulse,
  finance: Wallet,
  calendar: CalendarDays,
  business: Briefcase,
  support: MessageCircleHeart,
  account: UserRound,
};
