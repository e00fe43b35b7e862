/** The fewest characters a section password may have. */
export const MIN_PASSWORD_LENGTH = 6;

/**
 * What is wrong with a new password and its repetition, checked before anything is sent, or
 * null. Characters are counted as the user sees them (a letter outside the basic plane is one).
 */
export function newPasswordProblem(password: string, repeat: string): string | null {
  if ([...password].length < MIN_PASSWORD_LENGTH) return 'Şifre en az 6 karakter olmalı.';
  if (password !== repeat) return 'İki şifre aynı değil.';
  return null;
}
