import {
  Brain,
  Briefcase,
  Camera,
  Dumbbell,
  Heart,
  Leaf,
  type LucideIcon,
  Moon,
  Music,
  Palette,
  Plane,
  Sparkles,
  Star,
  Sun,
  Users,
} from "lucide-react";
import { DEFAULT_JOURNAL_ICON } from "@shell/navigation/sidebarJournals";
import type { JournalIconName } from "../model";

const icons: Record<JournalIconName, LucideIcon> = {
  heart: Heart,
  users: Users,
  plane: Plane,
  book: DEFAULT_JOURNAL_ICON,
  star: Star,
  moon: Moon,
  sun: Sun,
  leaf: Leaf,
  brain: Brain,
  sparkles: Sparkles,
  palette: Palette,
  music: Music,
  camera: Camera,
  dumbbell: Dumbbell,
  briefcase: Briefcase,
};

/** A missing or unknown icon name shows the book. */
export function journalIcon(name: string | null): LucideIcon {
  return name !== null && Object.hasOwn(icons, name)
    ? icons[name as JournalIconName]
    : DEFAULT_JOURNAL_ICON;
}
