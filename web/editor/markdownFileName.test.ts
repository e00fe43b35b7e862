import { expect, test } from 'vitest';
import { markdownFileName } from './markdownFileName';

test.each([
  { title: 'Toplantı notları', stem: 'Toplantı notları' },
  { title: 'a<b>c:d"e/f\\g|h?i*j', stem: 'a b c d e f g h i j' },
  { title: 'tab\there\u0000nul\u001fend\nline', stem: 'tab here nul end line' },
  { title: '  many   spaces  ', stem: 'many spaces' },
  { title: 'Sonu noktalı...', stem: 'Sonu noktalı' },
  { title: 'dots . . .', stem: 'dots' },
  { title: '.hidden', stem: '.hidden' },
  { title: '???', stem: 'sayfa' },
  { title: '', stem: 'sayfa' },
  { title: ' . ', stem: 'sayfa' },
  { title: 'x'.repeat(100), stem: 'x'.repeat(80) },
  { title: `${'ş'.repeat(79)}😀tail`, stem: `${'ş'.repeat(79)}😀` },
])('$title → $stem', ({ title, stem }) => {
  expect(markdownFileName(title)).toBe(stem);
});
