import { isSectionColor, type SectionColor } from './sectionPalette';
import { badRequest } from './treeErrors';
import { isUuid } from './uuid';

/** Longest notebook or section name. */
export const NAME_LIMIT = 120;
/** Longest page title. */
export const TITLE_LIMIT = 300;

/** The trimmed name: text of 1 to 120 characters after trimming, else 400. */
export function checkName(value: unknown): string {
  if (typeof value !== 'string') throw badRequest();
  const name = value.trim();
  if (name.length < 1 || name.length > NAME_LIMIT) throw badRequest();
  return name;
}

/** The trimmed title: absent (undefined or null) reads as empty; else text of at most 300 characters after trimming. */
export function checkTitle(value: unknown): string {
  if (value === undefined || value === null) return '';
  if (typeof value !== 'string') throw badRequest();
  const title = value.trim();
  if (title.length > TITLE_LIMIT) throw badRequest();
  return title;
}

/** A finite number, else 400. */
export function checkPosition(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) throw badRequest();
  return value;
}

/** A palette colour, else 400. */
export function checkColor(value: unknown): SectionColor {
  if (!isSectionColor(value)) throw badRequest();
  return value;
}

/** A UUID, else 400. */
export function checkUuid(value: unknown): string {
  if (!isUuid(value)) throw badRequest();
  return value;
}

/** A UUID or null; absent (undefined) reads as null. */
export function checkParent(value: unknown): string | null {
  if (value === undefined || value === null) return null;
  return checkUuid(value);
}

/** The id of a new record: the supplied UUID, or a fresh one when none was supplied. */
export function newRecordId(value: unknown): string {
  if (value === undefined || value === null) return crypto.randomUUID();
  return checkUuid(value);
}

/** The request's fields, when it is a plain object; anything else reads as no fields. */
export function fieldsOf(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}
